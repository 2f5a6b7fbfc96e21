// The "Layers" tab of the main window: the open layers of the globe and the
// objects of the chosen one, and the layer commands (open, create, save,
// close, show or hide, titles, reorder), moving an object to another layer by
// dragging its row and deleting it by dragging it onto the waste bin.
//
// "Salvar" writes the layer file at once; a layer read from a shapefile or a
// MIF file is saved as a layer file the user names. Opening a file with
// attribute columns asks which of them gives the titles; a save that would
// drop presenters no object uses names them first.
#pragma once

#include "app/WasteBin.h"
#include "formats/TitleColumns.h"

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QFileDialog;
class QPainter;
class QRect;
class TFormBrumex;
class TGlobe4;
class TGlobeLayer;
class TGlobeObject;

class TLayerTools : public QObject {
    Q_OBJECT
public:
    explicit TLayerTools(TFormBrumex& form);

    // The layer at the current row of GridLayers; null when there is none.
    TGlobeLayer* CurrentLayer() const;

    // The commands of PopupLayers and the action AbrirLayer.
    void AbrirLayerExecute();
    void NovoLayer1Click();
    void Salvar1Click();
    void Fechar1Click();
    void Visvel1Click();
    void GridLayersDblClick();
    void CbTitVisClick();
    void ParaFrente1Click();
    void ParaTrs1Click();
    void Presenters1Click();
    void Zoom1Click();
    void PopupLayersPopup();

    // A layer was chosen; also run on every activation of the main window.
    void GridLayersClick();
    // The layer and object grids and the counts beside them shown from the
    // layers as they are now.
    void ObjectsChanged();
    // The same once the command running now is over (once for a whole load
    // or close): run whenever objects or layers come or go, or the selection
    // changes.
    void FollowData();
    void GridLayersDrawCell(QPainter& painter, int col, int row, const QRect& rect);
    void GridObjetosDrawCell(QPainter& painter, int col, int row, const QRect& rect);

    // Dragging an object row: accepted only from the grid "GridObjetos"; at
    // is a point of the target's viewport.
    bool GridLayersDragOver(const QObject* source, const QPoint& at) const;
    void GridLayersDragDrop(const QObject* source, const QPoint& at);
    bool ImageLataLixoVDragOver(const QObject* source);
    // Asks "Excluir N objetos?" first; the objects go to the waste bin: the
    // dragged one, with every other selected object of its layer when it is
    // selected itself.
    void ImageLataLixoVDragDrop(const QObject* source);
    // Ctrl+Z with nothing of the edited object to undo: the object thrown
    // last comes back to its layer. False when the bin is empty.
    bool RestoreFromBin();

    // Events of the globe.
    void GloboLayerCreate(TGlobeLayer* layer);
    void GloboLayerObjectsChange();
    void GloboObjectSelectChange(TGlobeObject* object);

    // Reordering beyond either end; the platform's beep unless replaced.
    std::function<void()> Beep;
    // Shows a file dialog set up by a command; the chosen file, or empty
    // when the user cancelled.
    std::function<QString(QFileDialog&)> RunFileDialog;
    // Asks which of the file's layers to open; the chosen name, or empty
    // when the user cancelled.
    std::function<QString(const QString& file, const QStringList& layers)> ChooseFileLayer;

    // Asks which attribute column of the file gives the objects' titles; the
    // column (-1 for none), or nothing when the user cancelled the opening.
    std::function<std::optional<int>(const QString& file, const TTitleColumns& columns)> ChooseTitleColumn;

    // Writes the layer file and clears the layer's mark; false (after telling
    // the user) when it was not written.
    bool SaveLayer(TGlobeLayer& layer);

    // One row per object of the current layer; repaints.
    void ShowObjects();
    // The object and selection counts of the layer.
    void ShowLayerData(TGlobeLayer& layer);

signals:
    // A layer was saved: the session names its file at once (a shapefile
    // layer now reads the layer file it was saved as).
    void LayerSaved();

protected:
    // Mouse press, move and release on GridObjetos drive the row drag.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TGlobe4& Globe() const;
    // One row per layer; repaints.
    void ShowLayers();
    void ShowWaypointPanel(const TGlobeLayer* layer);
    struct TFileLayer {
        std::string gdalLayer; // empty: the reader's choice
        std::string sourceName; // the name the opened layer will have
    };
    // Asks which layer to open when the file holds several; false when the
    // user cancelled or the file cannot be read (after saying why).
    bool ChooseLayerOfFile(const QString& file, TFileLayer& chosen);
    // The titles from the column the user chooses, when the layer's source
    // has attribute columns; false when the user cancelled the opening or
    // the columns cannot be read (after saying why).
    bool ChooseTitles(TGlobeLayer& layer, const QString& file);
    // Presenters no object uses are named to the user before a save drops
    // them; false when the user would rather not save.
    bool AcceptDroppedPresenters(TGlobeLayer& layer);
    // Lowers the layer's index while the layer below it is a special layer.
    void MoveBelowSpecialLayers(TGlobeLayer& layer);
    void SelectLayerRow(int row);
    // The layer file that "Salvar" writes; empty when the user cancelled.
    QString SaveTarget(const TGlobeLayer& layer);
    // A layer file named in the save dialog (with the layer extension), or
    // empty when the user cancelled or would not replace an existing file.
    QString ChooseNewLayerFile(const QString& title, const QString& directory, const QString& suggested);
    // No other layer has the name; otherwise the user is told.
    bool NameIsFree(const std::string& name, const TGlobeLayer* except);
    void MoveLayer(int step);
    // The object at the current row of GridObjetos; null when there is none.
    TGlobeObject* CurrentObject() const;
    // What a drop of `dragged` on the waste bin destroys, in layer order.
    static std::vector<TGlobeObject*> ObjectsToThrow(TGlobeLayer& layer, TGlobeObject& dragged);

    void GridObjetosMouseDown(const QPoint& at);
    void DragMove(const QPoint& globalAt);
    void DragEnd(const QPoint& globalAt);
    void ShowBin(bool over);
    // The layer lost or got back an object: marked, its grids and the globe
    // shown again.
    void ShowLayerChange(TGlobeLayer& layer);

    TFormBrumex& m_form;
    const QPixmap m_closedBin;
    QPoint m_pressAt;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_binFull = false;
    // A FollowData is due.
    bool m_followData = false;
    TWasteBin m_bin;
};
