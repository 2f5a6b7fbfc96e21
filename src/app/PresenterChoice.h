// The presenter of the edited object, chosen on the "Ed. Objetos" tab from
// the presenters of its layer, each shown with a small picture of how it
// draws. The choice goes to the edited object and to the objects selected on
// the globe in the same layer; the layer file then keeps the presenter.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>

class QComboBox;
class QLabel;
class TGlobeLayer;
class TGlobeObject;
class TGlobePresenter;

// "Pontual", "Preenchido" or "Linear".
QString PresenterKind(const TGlobePresenter& presenter);
// How messages and lists name a presenter: its name in quotes, or "sem
// nome", with its number and kind ("\"Azul\" (nº 3, Preenchido)").
QString PresenterLabel(const TGlobePresenter& presenter);
// A small picture of what the presenter draws: a filled square, a line or a
// point, in its colours.
QPixmap PresenterPreview(const TGlobePresenter& presenter, QSize size);

class TPresenterChoice : public QObject {
    Q_OBJECT
public:
    // The list and the picture on the panel (not owned).
    TPresenterChoice(QComboBox& list, QLabel& preview);

    // The list shows the presenters of the layer and, current, the one the
    // object uses; both empty and disabled without an object or layer.
    void Show(TGlobeObject* object, TGlobeLayer* layer);
    // The presenter of list row `row` given to the object and to the
    // objects selected in its layer, which is marked modified. False when
    // the row names no presenter.
    bool Choose(int row);

private:
    QComboBox& m_list;
    QLabel& m_preview;
    TGlobeObject* m_object = nullptr;
    TGlobeLayer* m_layer = nullptr;
};
