// The fill panel's colour-and-hatch, gradient and image pages, its blend
// slider, its lets and its stored properties, driven through the real widgets.
#include "FillFixture.h"

#include "platform/rt/Locale.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

using namespace filltest;

namespace {

// The Pattern folder made in SetUp is empty, so this is the panel's start with no bitmap at all.
TEST_F(FillPanelTest, StartsWithItsListsAndAPatternFolder)
{
    FillPanel& fill = make();
    // No bitmap to take colours from: white and black.
    EXPECT_EQ(fill.Color1(), 0xFFFFFF);
    EXPECT_EQ(fill.Color2(), 0);
    // The gradient page's second swatch already shows Color2.
    EXPECT_EQ(surface("PictureGrd2")->BackColor(), 0);
    EXPECT_EQ(child<QComboBox>("PatternList")->count(), 0);

    auto* hatches = child<QComboBox>("icbFillStyle");
    ASSERT_EQ(hatches->count(), 8);
    EXPECT_EQ(hatches->itemText(0), "Solid");
    EXPECT_EQ(hatches->itemText(7), "Diagonal Cross");
    EXPECT_EQ(hatches->currentIndex(), 0);
    auto* gradients = child<QComboBox>("GradientList");
    ASSERT_EQ(gradients->count(), 12);
    EXPECT_EQ(gradients->itemText(3), "Tri B Diag");
    EXPECT_EQ(gradients->itemText(11), "Tri 4 WayG");
    EXPECT_EQ(gradients->currentIndex(), 0);
    // Page 1 is the colour-and-hatch page.
    EXPECT_EQ(fill.VisiblePage(), 1);
    // All pages share one place.
    for (const char* page : {"Page2", "Page3", "Page4"})
        EXPECT_EQ(surface(page)->geometry(), surface("Page1")->geometry());
}

TEST_F(FillPanelTest, AMissingPatternFolderIsMadeWithTheStandardPatterns)
{
    // Removing the folder that SetUp made lets the panel find it missing when it is built.
    ASSERT_TRUE(QDir(patternFolder()).removeRecursively());
    FillPanel& fill = make();
    const QStringList files = QDir(patternFolder()).entryList({"*.bmp"}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    auto* patterns = child<QComboBox>("PatternList");
    EXPECT_EQ(patterns->count(), files.size());
    EXPECT_EQ(patterns->currentIndex(), 0);
    // Each is an 8x8 bitmap of two colours; the first one is loaded.
    EXPECT_EQ(fill.PatternColors.size(), 3);
    EXPECT_EQ(fill.Color1(), 0);
    EXPECT_EQ(fill.Color2(), 0xFFFFFF);
    for (const QString& f : files) {
        const QImage img(patternFolder() + "/" + f);
        EXPECT_EQ(img.size(), QSize(8, 8)) << f.toStdString();
    }

    // An emptied folder stays empty.
    for (const QString& f : files)
        QFile::remove(patternFolder() + "/" + f);
    // The folder exists but is empty, so no standard patterns are written again.
    make();
    EXPECT_EQ(child<QComboBox>("PatternList")->count(), 0);
}

TEST_F(FillPanelTest, BlendLetClampsAndTheSliderWritesTheLabel)
{
    FillPanel& fill = make();
    auto* slider = child<QScrollBar>("BlendBar");
    auto* label = child<QLabel>("Labelblend");
    struct Case {
        short set;
        short stored;
        QString caption;
    };
    // The slider range is 0..254, and both -5 and 255 are stored as 254. The caption is stored /
    // 254 as a percentage with one decimal, so 127 gives 50.0% and 1 gives 0.39, shown as 0.4%.
    const Case cases[] = {{127, 127, "Blend:50.0%"}, {1, 1, "Blend:0.4%"}, {-5, 254, "Blend:100.0%"},
                          {0, 0, "Blend:0.0%"},      {255, 254, "Blend:100.0%"}};
    for (const Case& c : cases) {
        fill.SetBlend(c.set);
        EXPECT_EQ(fill.Blend(), c.stored) << c.set;
        EXPECT_EQ(slider->value(), c.stored) << c.set;
        EXPECT_EQ(label->text(), c.caption) << c.set;
    }
    // The user's slider sets the field without announcing a change.
    fill.SetBlend(0);
    QSignalSpy announced(&fill, &FillPanel::PropertyChanged);
    // One page step from 0 moves the slider, and so the field, to 10.
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(fill.Blend(), 10);
    EXPECT_EQ(announced.count(), 0);

    // The label follows the user's decimal separator.
    platform::Locale german;
    german.decimal = u',';
    german.thousands = u'.';
    // The locale is process-wide, so it is put back to C at the end; later tests expect a dot.
    platform::Locale::setForTests(german);
    fill.SetBlend(127);
    EXPECT_EQ(label->text(), "Blend:50,0%");
    platform::Locale::setForTests(platform::Locale::c());
}

TEST_F(FillPanelTest, FillStyleLetChoosesThePage)
{
    FillPanel& fill = make();
    auto* hatches = child<QComboBox>("icbFillStyle");
    auto* gradients = child<QComboBox>("GradientList");
    // Picking a gradient entry first shows that SetFillStyle does not change it.
    gradients->setCurrentIndex(5);

    // Styles 0..7 are the hatch list's entries, so style 3 selects entry 3 and sets its text as
    // the tooltip.
    fill.SetFillStyle(3);
    EXPECT_EQ(fill.TypeFill(), 1);
    EXPECT_EQ(fill.VisiblePage(), 1);
    EXPECT_EQ(hatches->currentText(), "Vertical Line");
    EXPECT_EQ(hatches->toolTip(), "Vertical Line");

    // Style 9 picks the gradient page and type 3, style 8 the pattern page, and styles 10 and 11
    // the image page with type 4.
    fill.SetFillStyle(9);
    EXPECT_EQ(fill.TypeFill(), 3);
    EXPECT_EQ(fill.VisiblePage(), 3);
    EXPECT_EQ(gradients->currentIndex(), 5);

    fill.SetFillStyle(8);
    EXPECT_EQ(fill.VisiblePage(), 2);
    fill.SetFillStyle(10);
    EXPECT_EQ(fill.VisiblePage(), 4);
    fill.SetFillStyle(11);
    EXPECT_EQ(fill.FillStyle(), 11);
    EXPECT_EQ(fill.TypeFill(), 4);
    EXPECT_EQ(fill.VisiblePage(), 4);

    // A page shown by its button leaves the kind alone.
    click("PageButton1");
    EXPECT_EQ(fill.VisiblePage(), 1);
    EXPECT_EQ(fill.TypeFill(), 4);
    fill.mRaiseEvent();
    EXPECT_EQ(raised.typeFill, 4);
}

TEST_F(FillPanelTest, ColourApplySendsTheSwatchBlackAndNoPattern)
{
    FillPanel& fill = make();
    fill.SetNamePattern("left over");
    fill.SetColor2(0x00FF00);
    // Each of these is either overridden or kept by the colour page's Apply: the name is cleared,
    // Color2 goes to black and the blend stays.
    fill.SetBlend(30);

    colours.answers = {0x123456};
    // The dialog is offered the current Color1 (white), and its answer lands only on the swatch.
    click("cmdSysColorsFill");
    EXPECT_EQ(colours.lastOffered, 0xFFFFFF);
    EXPECT_EQ(surface("PicFillColor")->BackColor(), 0x123456);
    EXPECT_EQ(fill.Color1(), 0xFFFFFF) << "the colour waits for Apply";

    choose("icbFillStyle", 6);
    // A handler that changes its arguments changes nothing in the panel.
    QObject::connect(&fill, &FillPanel::Apply, [](short& tf, short& fs, int& c1, int&, QString& p, short&, short& b) {
        tf = 9, fs = 9, c1 = 9, p = "changed", b = 9;
    });
    click("CommandFill");
    ASSERT_EQ(raised.count, 1);
    EXPECT_EQ(raised.typeFill, 1);
    EXPECT_EQ(raised.fillStyle, 6);
    EXPECT_EQ(raised.color1, 0x123456);
    EXPECT_EQ(raised.color2, 0);
    EXPECT_EQ(raised.pattern, "");
    EXPECT_EQ(raised.blend, 30);
    // Apply also stores the sent values in the panel, so Color1 becomes the swatch's colour.
    EXPECT_EQ(fill.TypeFill(), 1);
    EXPECT_EQ(fill.FillStyle(), 6);
    EXPECT_EQ(fill.Color1(), 0x123456);
    EXPECT_EQ(fill.Blend(), 30);
    for (const char* second : {"PictureGrd2", "PicturePat2"})
        EXPECT_EQ(surface(second)->BackColor(), 0) << second;
    EXPECT_EQ(surface("PicturePat1")->BackColor(), 0x123456);

    // A cancelled pick changes nothing.
    QTest::mouseDClick(surface("PicFillColor"), Qt::LeftButton);
    EXPECT_EQ(colours.asked, 2);
    EXPECT_EQ(surface("PicFillColor")->BackColor(), 0x123456);
}

TEST_F(FillPanelTest, GradientPreviewFollowsListAndColours)
{
    FillPanel& fill = make();
    auto* preview = surface("PictureGradient");
    // Held by reference, so the checks below read the preview as it is redrawn after each change.
    const QImage& image = preview->image();
    const int w = image.width(), h = image.height();
    ASSERT_GT(w, 20);

    // Entry 0: left to right from the first colour to the second.
    EXPECT_EQ(colourOf(image.pixel(0, h / 2)), 0xFFFFFF);
    // A red channel under 16 at the right edge means the run ends close to black.
    EXPECT_LT(qRed(image.pixel(w - 1, h / 2)), 16);

    colours.answers = {0x0000FF};
    click("CommandGrd1");
    EXPECT_EQ(fill.Color1(), 0x0000FF);
    EXPECT_EQ(colourOf(image.pixel(0, h / 2)), 0x0000FF);

    choose("GradientList", 1); // top to bottom
    EXPECT_EQ(fill.TypeGradient(), 1);
    EXPECT_EQ(colourOf(image.pixel(w / 2, 0)), 0x0000FF);
    EXPECT_LT(qRed(image.pixel(w / 2, h - 1)), 16);

    // Picking the colour the swatch already has draws nothing.
    preview->PSet(3, 3, 0x00FF00);
    preview->SetScaleMode(3);
    preview->PSet(3, 3, 0x00FF00);
    colours.answers = {0x0000FF};
    click("CommandGrd1");
    EXPECT_EQ(colourOf(image.pixel(3, 3)), 0x00FF00);

    // Apply sends the list's kind and the name as it stands.
    fill.SetNamePattern("brick.bmp");
    fill.SetBlend(7);
    click("CommandGrd");
    // The gradient page sends type 3 and style 9, and its gradient kind comes from the list entry
    // chosen above.
    EXPECT_EQ(raised.typeFill, 3);
    EXPECT_EQ(raised.fillStyle, 9);
    EXPECT_EQ(raised.typeGradient, 1);
    EXPECT_EQ(raised.color1, 0x0000FF);
    EXPECT_EQ(raised.color2, 0);
    EXPECT_EQ(raised.pattern, "brick.bmp");
    EXPECT_EQ(raised.blend, 7);
}

TEST_F(FillPanelTest, ImagePageLoadsAndAppliesTheChosenFile)
{
    QTemporaryDir pictures;
    QImage img(6, 4, QImage::Format_RGB32);
    img.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(img.save(pictures.filePath("leaf.png")));
    {
        QFile bad(pictures.filePath("bad.png"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
    }
    // The dialog hook changes the process's current folder, so the old one is kept and put back at
    // the end.
    const QString previousFolder = QDir::currentPath();
    FillPanelDialog::Request asked;
    // The hook records the request and returns a bare file name with its folder; moving into that
    // folder lets the name "leaf.png" be opened.
    FillPanelDialog::SetOpenDialog([&](QWidget*, bool centre, const FillPanelDialog::Request& r) {
        asked = r;
        EXPECT_FALSE(centre);
        QDir::setCurrent(pictures.path());
        return FillPanelDialog::Result{1, "leaf.png", pictures.path() + "/", false};
    });

    FillPanel& fill = make();
    int images = 0;
    QObject::connect(&fill, &FillPanel::ApplyImage,
                     [&images](short& tf, short& fs, QString& p, platform::gdi::Picture& pic, short&) {
                         ++images;
                         EXPECT_EQ(tf, 4);
                         EXPECT_EQ(fs, 10);
                         EXPECT_EQ(p, "leaf.png");
                         EXPECT_EQ(pic.pixelSize(), QSize(6, 4));
                     });
    click("PageButton4");
    click("CommandPicture");
    // The filter holds a description and an extension list, separated by a NUL character.
    EXPECT_EQ(asked.Filter, QString("Image Files") + QChar(0) + "*.bmp;*.gif;*.tif;*.png;*.jpg;*.wmf;*.emf");
    EXPECT_EQ(asked.Flags, 4);
    // The dialog starts in the Object folder under the program folder that the fixture set in the
    // environment.
    EXPECT_EQ(asked.InitialDir, program.path() + "/Object");
    EXPECT_EQ(child<QLineEdit>("TextFile")->text(), "leaf.png");
    EXPECT_EQ(fill.PicImage().pixelSize(), QSize(6, 4));
    EXPECT_EQ(fill.PicImage().image().pixel(2, 2), qRgb(10, 200, 30));

    // The image page's Apply raises ApplyImage with type 4 and style 10, and stores them in the
    // panel.
    click("CommandImageApply");
    EXPECT_EQ(images, 1);
    EXPECT_EQ(fill.TypeFill(), 4);
    EXPECT_EQ(fill.FillStyle(), 10);
    EXPECT_EQ(fill.NamePattern(), "leaf.png");

    // A file that is not a picture: the user is told, the old image stays
    // and nothing is applied.
    auto* text = child<QLineEdit>("TextFile");
    // Apply loads whatever name the edit box holds; this file cannot be read as a picture, so one
    // message box is answered with OK.
    text->setText("bad.png");
    prompter.answer(platform::mb::OK);
    click("CommandImageApply");
    ASSERT_EQ(prompter.requests.size(), 1);
    EXPECT_TRUE(prompter.requests[0].text.startsWith("Error loading picture ")) << prompter.requests[0].text.toStdString();
    EXPECT_EQ(images, 1);
    EXPECT_EQ(fill.PicImage().pixelSize(), QSize(6, 4));

    // A name that is no file does nothing at all.
    text->setText("missing.png");
    click("CommandImageApply");
    EXPECT_EQ(images, 1);
    EXPECT_EQ(fill.NamePattern(), "bad.png");

    // A cancelled dialog leaves the page as it was.
    FillPanelDialog::SetOpenDialog({});
    click("CommandPicture");
    EXPECT_EQ(text->text(), "missing.png");
    QDir::setCurrent(previousFolder);
}

TEST_F(FillPanelTest, DropperPushesAShapesFillInOrder)
{
    QTemporaryDir pictures;
    QImage img(3, 3, QImage::Format_RGB32);
    img.fill(qRgb(1, 2, 3));
    const QString picture = pictures.filePath("shape.bmp");
    ASSERT_TRUE(img.save(picture));

    FillPanel& fill = make();
    // Sets the values in the order a shape pushes them: colours first, then the style that picks
    // the page, then the name, the gradient and the blend.
    const auto dropper = [&](int c1, int c2, short style, const QString& pattern, short gradient, short blend) {
        fill.SetColor1(c1);
        fill.SetColor2(c2);
        fill.SetFillStyle(style);
        fill.SetNamePattern(pattern);
        fill.SetTypeGradient(gradient);
        fill.SetBlend(blend);
    };
    // A gradient: its page, its entry and a preview in the shape's colours.
    dropper(0x0000FF, 0xFF0000, 9, "", 5, 255);
    EXPECT_EQ(fill.VisiblePage(), 3);
    EXPECT_EQ(child<QComboBox>("GradientList")->currentIndex(), 5);
    EXPECT_EQ(fill.Blend(), 254);
    EXPECT_EQ(child<QLabel>("Labelblend")->text(), "Blend:100.0%");
    const QImage& preview = surface("PictureGradient")->image();
    EXPECT_EQ(colourOf(preview.pixel(preview.width() / 2, 0)), 0x0000FF);

    // A hatch whose shape still names an image file: the hidden image page
    // takes the image.
    dropper(0x00FF00, 0, 4, picture, 0, 10);
    EXPECT_EQ(fill.VisiblePage(), 1);
    EXPECT_EQ(child<QComboBox>("icbFillStyle")->currentText(), "Upward Diagonal");
    EXPECT_EQ(surface("PicFillColor")->BackColor(), 0x00FF00);
    EXPECT_EQ(fill.PicImage().pixelSize(), QSize(3, 3));
    EXPECT_EQ(child<QLineEdit>("TextFile")->text(), picture);
}

TEST_F(FillPanelTest, StoredPropertiesKeepOnlyWhatLasts)
{
    FillPanel& fill = make();
    // Right after InitProperties, nothing is written to the bag.
    fill.InitProperties();
    platform::PropertyBag bag;
    fill.WriteProperties(bag);
    EXPECT_TRUE(bag.keys().isEmpty());

    fill.SetColor1(0x111111);
    fill.SetColor2(0x222222);
    fill.SetFillStyle(9);
    fill.SetNamePattern("x.bmp");
    fill.SetBackColor(0xF1E2DC);
    fill.SetTypeGradient(7);
    fill.SetBlend(100);
    // The keys come in this order, and TypeFill is stored as 3, the type that style 9 gives.
    fill.WriteProperties(bag);
    EXPECT_EQ(bag.keys(), QStringList({"Color1", "Color2", "FillStyle", "NamePattern", "TypeFill", "BackColor",
                                        "TypeGradient", "Blend"}));
    EXPECT_EQ(bag.ReadProperty("TypeFill").toInt(), 3);

    // make replaces the panel, and the recorder connected to the new panel keeps adding to the
    // same record.
    make();
    FillPanel& read = *panel;
    read.ReadProperties(bag);
    EXPECT_EQ(read.FillStyle(), 9);
    EXPECT_EQ(read.NamePattern(), "x.bmp");
    EXPECT_EQ(read.TypeFill(), 3);
    EXPECT_EQ(read.BackColor(), 0xF1E2DC);
    EXPECT_EQ(surface("Page4")->BackColor(), 0xF1E2DC);
    // The lists' start wins over the stored colours and gradient.
    EXPECT_EQ(read.Color1(), 0xFFFFFF);
    EXPECT_EQ(read.Color2(), 0);
    EXPECT_EQ(read.TypeGradient(), 0);
    // Blend reaches the field only.
    EXPECT_EQ(read.Blend(), 100);
    // Neither the slider nor the label is touched: "Blend: 0%" is not the "Blend:0.0%" form that
    // SetBlend writes.
    EXPECT_EQ(child<QScrollBar>("BlendBar")->value(), 0);
    EXPECT_EQ(child<QLabel>("Labelblend")->text(), "Blend: 0%");
    read.mRaiseEvent();
    // Apply still sends the stored blend of 100 and the stored type 3.
    EXPECT_EQ(raised.blend, 100);
    EXPECT_EQ(raised.typeFill, 3);
}

}
