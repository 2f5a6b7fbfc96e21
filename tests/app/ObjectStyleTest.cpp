// Styling one's own objects: the "Ed. Objetos" tab gives the edited object
// and the objects selected on the globe one of the layer's presenters, the
// layer file keeps it, and a save that would drop a presenter no object uses
// says so first.
#include "MainWindowFixture.h"
#include "ToolDialogs.h"

#include "app/FormPresenters.h"
#include "app/LayerTools.h"
#include "app/PanelEdObjetos.h"
#include "app/PresenterChoice.h"
#include "app/StringGrid.h"
#include "platform/Cp1252.h"
#include "view/Colors.h"
#include "view/GlobePresenter.h"
#include "view/GlobePresenterStore.h"
#include "view/GlobeUtils.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

class ObjectStyleTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Start();
        file = WriteSquaresLayer(DataHome() + "/ilhas.lyr", 3);
        AnswerFileDialog(*form->ODBrumex, file);
        form->AbrirLayer->trigger();
        layer = Globe().LayerStore()->LayerByName("ilhas.lyr");
        ASSERT_NE(layer, nullptr);
        form->GridLayers->SetRow(layer->Index());
        form->LayerTools().GridLayersClick();
    }
    // "Novo preenchido" in the presenter list, as a user makes a style.
    TGlobePresenter& NewFilledPresenter()
    {
        OnNextModal<TFormPresenters>([](TFormPresenters& list) {
            QTest::mouseClick(list.BtNovoPolygon, Qt::LeftButton);
            QTest::mouseClick(list.BtOK, Qt::LeftButton);
        });
        form->Presenters1->trigger();
        TGlobePresenterStore& store = layer->ObjectSource().Presenters();
        return store.Presenters(store.Count() - 1);
    }
    void EditRow(int row)
    {
        QTest::mouseClick(
            form->GridObjetos->viewport(), Qt::LeftButton, {}, form->GridObjetos->CellRect(0, row).center());
    }
    QComboBox& Choice() { return *form->PanelEdObjetos->CBPresenter; }
    static int CountBlue(const QImage& image)
    {
        int blue = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                blue += image.pixel(x, y) == qRgb(0, 0, 255);
        return blue;
    }

    QString file;
    TGlobeLayer* layer = nullptr;
};

TEST_F(ObjectStyleTest, PresenterGivenToTheEditedAndSelectedObjectsIsKeptInTheLayerFile)
{
    TGlobePresenter& made = NewFilledPresenter();
    auto& blue = dynamic_cast<TPolygonPresenter&>(made);
    blue.Name = "Azul";
    blue.PolyBrush.SetBrushAttributes(0xFF0000, TGlobeBrushStyle::bsSolid);
    const int32_t id = blue.PresenterID;

    // Saving now would drop it: the user is told and may keep the layer unsaved.
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QString asked;
    OnNextModal<QMessageBox>([&asked](QMessageBox& box) {
        asked = box.windowTitle() + "|" + box.text();
        SaveTestPicture(box, "unused-presenter-question");
        box.button(QMessageBox::No)->click();
    });
    form->Salvar1->trigger();
    EXPECT_EQ(asked,
        "Traçadores sem uso|Nenhum objeto do layer ilhas.lyr usa o traçador \"Azul\" (nº "
            + QString::number(id)
            + ", Preenchido). O arquivo do layer guarda apenas os traçadores que seus objetos usam: este não "
              "será "
              "gravado.\n\nDeseja salvar assim mesmo? Para manter um traçador, responda Não e dê o traçador "
              "a um "
              "objeto na aba \"Ed. Objetos\".");
    EXPECT_TRUE(layer->Modified());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    // Object 0 edited, object 1 selected on the globe: both take the presenter.
    EditRow(0);
    TGlobeObjectSource& objects = layer->ObjectSource();
    Globe().LayerStore()->SelectObject(&objects.GetObject(1));
    ASSERT_TRUE(Choice().isEnabled());
    EXPECT_EQ(Choice().currentIndex(), -1) << "the squares have no presenter of the layer";
    const int row = Choice().findData(id);
    ASSERT_GE(row, 0);
    EXPECT_EQ(Choice().itemText(row), "\"Azul\" (nº " + QString::number(id) + ", Preenchido)");
    // Chosen with the keyboard: the layer has this one presenter.
    Choice().setFocus();
    QTest::keyClick(&Choice(), Qt::Key_Down);
    ASSERT_EQ(Choice().currentIndex(), row);
    EXPECT_EQ(objects.GetObject(0).PresenterID(), id);
    EXPECT_EQ(objects.GetObject(1).PresenterID(), id);
    EXPECT_NE(objects.GetObject(2).PresenterID(), id);
    EXPECT_TRUE(layer->Modified());
    // The picture beside the list shows the blue fill.
    const QImage preview
        = form->PanelEdObjetos->ImgPresenter->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(CountBlue(preview), 100);
    Picture(*form->PanelEdObjetos, "presenter-choice");
    // Both squares blue once the selection's own colour is gone.
    Globe().LayerStore()->SelectObject(nullptr);
    Projection().SetScaleFactor(4.0L / GU_DEGREE);
    Globe().Redraw();
    QApplication::processEvents();
    EXPECT_GT(CountBlue(GlobePicture("presenter-on-the-globe")), 600);

    // Used now: saved without a question, and the file keeps it.
    form->Salvar1->trigger();
    EXPECT_TRUE(Asked().isEmpty());
    EXPECT_FALSE(layer->Modified());
    TGlobe4 scratch;
    TGlobeLayer& saved = scratch.LayerStore()->Layers(OpenLayerFile(scratch, toCp1252(file)));
    const TGlobePresenter* kept = saved.ObjectSource().Presenters().ByID(id, false);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Name, "Azul");
    EXPECT_EQ(saved.ObjectSource().GetObject(1).PresenterID(), id);
}

TEST_F(ObjectStyleTest, SavingAllTheSameDropsTheUnusedPresenter)
{
    NewFilledPresenter();
    NewFilledPresenter();
    Answer(QMessageBox::Yes);
    form->Salvar1->trigger();
    ASSERT_EQ(Asked().size(), 1);
    EXPECT_TRUE(Asked()[0].contains("usa os traçadores \"Polygon Presenter\" (nº 1, Preenchido), \"Polygon "
                                    "Presenter\" (nº 2, Preenchido)"))
        << Asked()[0].toStdString();
    EXPECT_TRUE(Asked()[0].contains("estes não serão gravados"));
    EXPECT_FALSE(layer->Modified());
    EXPECT_EQ(layer->ObjectSource().Presenters().Count(), 0);
    // Without an edited object the choice is empty and off.
    form->ClearObjectEditor();
    EXPECT_FALSE(Choice().isEnabled());
    EXPECT_EQ(Choice().count(), 0);
}

} // namespace
