// Record text of a large drawing: writing it, taking an undo snapshot of it
// (which must cost no more than one write) and reading it back.
#include "model/Document.h"
#include "model/PathShape.h"
#include "model/ShapeGroup.h"

#include <QElapsedTimer>
#include <cstdio>
#include <memory>

int main()
{
    constexpr int shapes = 2000, points = 200;
    auto scene = std::make_shared<ShapeGroup>();
    for (int s = 0; s < shapes; ++s) {
        auto p = std::make_shared<PathShape>();
        // Points are numbered from 1 through points.
        p->SetTypeDraw(9);
        p->SetNumPoints(points);
        for (int i = 1; i <= points; ++i) {
            p->SetX(i, static_cast<float>(s + i));
            p->SetY(i, static_cast<float>(s * 3 - i));
            p->SetTypePoint(i, i == 1 ? 6 : 2);
        }
        scene->SceneObjects.Add(p);
    }
    // The scene and a fresh undo history are in place before the snapshot is taken.
    Document::TheScene = scene;
    Document::UndoList = std::make_shared<UndoHistory>();

    QElapsedTimer t;
    t.start();
    const QString text = scene->Serialization();
    // restart returns the milliseconds so far and starts again, so write, snapshot and read are
    // consecutive intervals.
    const qint64 write = t.restart();
    Document::SaveUndoState();
    const qint64 snapshot = t.restart();
    ShapeGroup back;
    // Strips the leading "Scene(" and the closing ")" before reading.
    back.SetSerialization(text.mid(6, text.size() - 7));
    const qint64 read = t.elapsed();

    std::printf("%d shapes x %d points, %lld characters\n", shapes, points, static_cast<long long>(text.size()));
    std::printf("write     %6lld ms\nsnapshot  %6lld ms\nread      %6lld ms (%d shapes)\n", static_cast<long long>(write),
                static_cast<long long>(snapshot), static_cast<long long>(read), back.SceneObjects.Count());
    // Succeeds only when all 2000 shapes come back.
    return back.SceneObjects.Count() == shapes ? 0 : 1;
}
