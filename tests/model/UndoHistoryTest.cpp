// The undo history: snapshots kept as shared pieces of record text, exactly
// restorable, never changed by later edits, and held within a memory budget.
#include "DocumentFixture.h"
#include "FakeShape.h"
#include "model/PathShape.h"
#include "model/PictureBlock.h"
#include "model/RecordText.h"
#include "model/RecordTokens.h"
#include "model/UndoHistory.h"
#include "platform/gdi/Picture.h"
#include "platform/rt/RuntimeError.h"
#include "platform/sys/Settings.h"

#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<PathShape> path(int kind, int x, int y, int points = 4)
{
    auto p = std::make_shared<PathShape>();
    p->SetTypeDraw(kind);
    p->SetNumPoints(points);
    for (int i = 1; i <= points; ++i) {
        p->SetX(i, float(x + i * 10));
        p->SetY(i, float(y + (i % 2) * 10));
        p->SetTypePoint(i, i == 1 ? 6 : 2);
    }
    p->MakeTransformation();
    return p;
}

std::shared_ptr<PathShape> picturePath(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) image.setPixel(x, y, qRgb(x * 7, y * 5, (x ^ y) & 255));
    auto p = path(TypeDraw::Picture, 10, 10, 5);
    p->SetPicture(platform::gdi::Picture::fromImage(image));
    return p;
}

void startUndoList(qint64 budget = qint64(1) << 40)
{
    Document::UndoList = std::make_shared<UndoHistory>();
    Document::UndoList->SetBudget(budget);
    Document::UndoIndex = 0;
    Document::SaveUndoState();
}

class UndoHistoryTest : public DocumentFixture {};

} // namespace

TEST(RecordTextPieces, AppendedTextJoinsAndSharedPiecesStandAlone)
{
    const QString block = QString(5, u'B');
    RecordText inner;
    inner.AppendShared(block);
    inner.Append(QLatin1StringView("tail"));

    RecordText t;
    t.Append(QLatin1StringView("a"));
    t.Append(QStringLiteral("b"));
    t.Append(QChar(u'c'));
    t.Break();
    t.Append(QLatin1StringView("d"));
    t.Append(inner); // a shared first piece is not joined to "d"
    t.Append(QLatin1StringView("e"));
    t.OpenPiece() += QStringLiteral("f");

    ASSERT_EQ(t.Pieces().size(), 4u);
    EXPECT_EQ(t.Pieces()[0], "abc");
    EXPECT_EQ(t.Pieces()[1], "d");
    EXPECT_TRUE(t.Pieces()[2].isSharedWith(block));
    EXPECT_EQ(t.Pieces()[3], "tailef");
    EXPECT_EQ(t.Joined(), "abcdBBBBBtailef");
    EXPECT_EQ(t.Size(), 15);

    // Empty texts make no pieces; one piece is handed out without a copy.
    RecordText empty;
    empty.Append(QLatin1StringView(""));
    empty.AppendShared(QString());
    EXPECT_TRUE(empty.Pieces().empty());
    EXPECT_TRUE(empty.IsEmpty());
    const QString whole(5, u'w');
    EXPECT_TRUE(RecordText(whole).Joined().isSharedWith(whole));
}

TEST(UndoHistoryList, ItemsComeBackExactlyAndSharedPiecesAreKeptOnce)
{
    UndoHistory h;
    const QString big(5000, u'x');
    RecordText a, b;
    a.Append(QLatin1StringView("Scene("));
    a.Break();
    a.AppendShared(big);
    a.Append(QLatin1StringView("one"));
    b.Append(QLatin1StringView("Scene("));
    b.Break();
    b.Append(QString(big)); // equal text in characters of its own
    b.Break();
    b.Append(QLatin1StringView("two"));

    h.Add(a);
    const qint64 afterOne = h.Bytes();
    h.Add(b);
    h.Add(QStringLiteral("plain"));
    ASSERT_EQ(h.Count(), 3);
    EXPECT_EQ(h.Item(1), QStringLiteral("Scene(") + big + QStringLiteral("one"));
    EXPECT_EQ(h.Item(2), QStringLiteral("Scene(") + big + QStringLiteral("two"));
    EXPECT_EQ(h.Item(3), "plain");
    EXPECT_EQ(h.Pieces(2).Joined(), h.Item(2));
    // "Scene(" and the big piece are held once for both snapshots.
    EXPECT_EQ(h.DistinctPieces(), 5);
    EXPECT_LT(h.Bytes() - afterOne, 2000);

    for (int bad : {0, 4, -1}) {
        try {
            (void)h.Item(bad);
            ADD_FAILURE() << bad;
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number, 9);
        }
    }

    h.RemoveFirst(1);
    EXPECT_EQ(h.Item(1), QStringLiteral("Scene(") + big + QStringLiteral("two"));
    h.Truncate(1);
    EXPECT_EQ(h.Count(), 1);
    EXPECT_EQ(h.DistinctPieces(), 3);
    h.Clear();
    EXPECT_EQ(h.Count(), 0);
    EXPECT_EQ(h.DistinctPieces(), 0);
    EXPECT_EQ(h.Bytes(), 0);
}

TEST(UndoHistoryList, TextsMixingHeldAndNewPiecesComeBackAsStored)
{
    // Pieces of a later snapshot, of every kind: a piece the history holds
    // (S), a new text (N), a text equal to a held one in characters of its
    // own (E), and texts that look into a held piece's characters with
    // another length, from its start (V) or from within (W). Every order of
    // three; then the first snapshot goes, and with it (when no later one
    // holds that piece) the only owner of the characters the views look into.
    const QString big = QStringLiteral("<record ") + QString(3000, u'r') + QStringLiteral(">");
    for (const QString& kinds : {QStringLiteral("SNEVW"), QStringLiteral("NVW")}) {
        SCOPED_TRACE(kinds.toStdString());
        std::vector<QString> stored;
        UndoHistory h;
        {
            RecordText first;
            first.Append(QLatin1StringView("Scene("));
            first.AppendShared(QString(big.constData(), big.size()));
            first.AppendShared(QStringLiteral("\r\n  )"));
            h.Add(first);
            const RecordText held = h.Pieces(1);
            const QString& piece = held.Pieces()[1];
            int n = 0;
            for (QChar a : kinds)
                for (QChar b : kinds)
                    for (QChar c : kinds) {
                        RecordText t;
                        for (QChar k : {a, b, c}) {
                            ++n;
                            switch (k.unicode()) {
                            case u'S': t.AppendShared(piece); break;
                            case u'N': t.AppendShared(QStringLiteral("new %1").arg(n)); break;
                            case u'E': t.AppendShared(QString(piece.constData(), piece.size())); break;
                            case u'V': t.AppendShared(QString::fromRawData(piece.constData(), piece.size() - 1 - n % 7)); break;
                            default: t.AppendShared(QString::fromRawData(piece.constData() + 1 + n % 5, 100 + n)); break;
                            }
                        }
                        h.Add(t);
                        stored.push_back(QString(t.Joined().constData(), t.Size()));
                        ASSERT_EQ(h.Item(h.Count()), stored.back()) << QString(a).toStdString() << QString(b).toStdString() << QString(c).toStdString();
                    }
        }
        h.RemoveFirst(1);
        ASSERT_EQ(h.Count(), int(stored.size()));
        for (int i = 1; i <= h.Count(); ++i) {
            EXPECT_EQ(h.Item(i), stored[std::size_t(i - 1)]) << i;
            EXPECT_EQ(h.Pieces(i).Joined(), stored[std::size_t(i - 1)]) << i;
        }
        // Equal texts are held once, however they came.
        const qsizetype distinct = h.DistinctPieces();
        h.Add(h.Pieces(1));
        EXPECT_EQ(h.DistinctPieces(), distinct);
    }
}

TEST_F(UndoHistoryTest, LaterEditsNeverChangeEarlierSnapshots)
{
    auto scene = Document::TheScene;
    auto a = path(TypeDraw::PolyDraw, 0, 0), b = path(TypeDraw::RectAngle, 50, 50);
    auto pic = picturePath(24);
    scene->SceneObjects = Document::ShapeCollection{a, b, pic};
    startUndoList();
    QStringList texts{scene->Serialization()};

    const auto step = [&](const std::function<void()>& edit) {
        edit();
        Document::SaveUndoState();
        texts << scene->Serialization();
    };
    step([&] { b->SetFillColor(0x123456); });
    step([&] {
        Geometry::TransformMatrix m;
        Geometry::SetIdentity(m);
        Geometry::Translate(m, 5, 7);
        pic->AddTransformation(m);
    });
    // Pixels painted in place: the picture object stays, its block must not.
    step([&] {
        platform::gdi::Bitmap pixels = pic->Picture().bitmap(); // the same pixels
        QPainter painter(&pixels.image());
        painter.fillRect(0, 0, 8, 8, Qt::red);
    });
    step([&] { pic->SetPicture(platform::gdi::Picture()); });
    step([&] { a->SetX(2, 999); });

    ASSERT_EQ(Document::UndoList->Count(), texts.size());
    for (int i = 0; i < texts.size(); ++i) EXPECT_EQ(Document::UndoList->Item(i + 1), texts[i]) << i;
    EXPECT_NE(texts[3], texts[2]);
    EXPECT_TRUE(texts[3].contains(QLatin1StringView("Image (")));
    EXPECT_FALSE(texts[4].contains(QLatin1StringView("Image (")));

}

TEST_F(UndoHistoryTest, MemoryGrowsWithWhatChangedNotWithThePicture)
{
    auto scene = Document::TheScene;
    auto pic = picturePath(160); // a block of about 100,000 characters
    scene->SceneObjects.Add(pic);
    for (int i = 0; i < 20; ++i) scene->SceneObjects.Add(path(TypeDraw::PolyDraw, i * 10, i * 5, 30));
    startUndoList();
    const qint64 first = Document::UndoList->Bytes();
    const qsizetype block = PictureBlock::Encode(pic->Picture()).size();
    ASSERT_GT(block, 90000);
    // The step holds the block as the picture it is made from, counted once:
    // its text is made only where it is written.
    const qint64 pixels = pic->Picture().image().sizeInBytes();
    EXPECT_GT(first, pixels);
    EXPECT_LT(first, pixels + block / 2);

    for (int k = 0; k < 60; ++k) {
        auto& target = k % 3 ? scene->SceneObjects.Item(2 + k % 20) : scene->SceneObjects.Item(1);
        Geometry::TransformMatrix m;
        Geometry::SetIdentity(m);
        Geometry::Translate(m, 1, 1);
        target->AddTransformation(m);
        target->SetFillColor(k);
        Document::SaveUndoState();
    }
    // Each step holds one changed record and its list, not the drawing again.
    const qint64 perStep = (Document::UndoList->Bytes() - first) / 60;
    EXPECT_LT(perStep, 4000);
    EXPECT_EQ(Document::UndoList->Count(), 61);
}

TEST_F(UndoHistoryTest, TheBudgetDropsTheOldestStepsBeforeTheCountDoes)
{
    auto scene = Document::TheScene;
    scene->SceneObjects.Add(path(TypeDraw::PolyDraw, 0, 0, 50));
    startUndoList();
    const qint64 one = Document::UndoList->Bytes();
    // Room for about four steps of a record of 50 points.
    Document::UndoList->SetBudget(one * 4);
    QStringList texts;
    for (int k = 0; k < 12; ++k) {
        scene->SceneObjects.Item(1)->SetFillColor(k + 1);
        Document::SaveUndoState();
        texts << scene->Serialization();
        EXPECT_LE(Document::UndoList->Bytes(), Document::UndoList->Budget()) << k;
        EXPECT_EQ(Document::UndoIndex, Document::UndoList->Count());
    }
    const int kept = Document::UndoList->Count();
    EXPECT_GE(kept, 2);
    EXPECT_LT(kept, 6);
    // The newest steps stay, in order.
    for (int i = 1; i <= kept; ++i) EXPECT_EQ(Document::UndoList->Item(i), texts[texts.size() - kept + i - 1]) << i;

    // A budget smaller than one snapshot keeps the newest alone.
    Document::UndoList->SetBudget(1);
    scene->SceneObjects.Item(1)->SetFillColor(99);
    Document::SaveUndoState();
    EXPECT_EQ(Document::UndoList->Count(), 1);
    EXPECT_EQ(Document::UndoIndex, 1);
    EXPECT_EQ(Document::UndoList->Item(1), scene->Serialization());
}

TEST_F(UndoHistoryTest, TheBudgetIsTheUsersSetting)
{
    const QString key = UndoHistory::UndoBudgetKey;
    constexpr qint64 mb = 1024 * 1024;
    const struct {
        const char* stored;
        qint64 megabytes;
    } cases[] = {
        {nullptr, UndoHistory::DefaultBudgetMegabytes},
        {"64", 64},
        {" 12 ", 12},
        {"1", 1},
        {"0", UndoHistory::DefaultBudgetMegabytes},
        {"-5", UndoHistory::DefaultBudgetMegabytes},
        {"lots", UndoHistory::DefaultBudgetMegabytes},
        {"99999999999", UndoHistory::DefaultBudgetMegabytes},
    };
    for (const auto& c : cases) {
        if (c.stored)
            platform::sys::Settings::save(QStringLiteral("Main"), key, QString::fromLatin1(c.stored));
        else
            platform::sys::Settings::remove(QStringLiteral("Main"), key);
        EXPECT_EQ(UndoHistory::BudgetFromSettings(), c.megabytes * mb) << (c.stored ? c.stored : "none");
        EXPECT_EQ(Document::NewUndoList()->Budget(), c.megabytes * mb);
    }
    platform::sys::Settings::remove(QStringLiteral("Main"), key);
}
