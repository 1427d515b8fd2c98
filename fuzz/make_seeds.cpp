// Writes every harness's seeds into <folder>/<harness>/, for a fresh corpus:
//   fuzz_make_seeds fuzz/corpus
#include "fuzz/Harnesses.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    fuzz::Prepare();
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (const fuzz::Harness& h : fuzz::All()) {
        const QString dir = root + u'/' + QLatin1String(h.name);
        QDir().mkpath(dir);
        for (const auto& [name, bytes] : fuzz::Seeds(QLatin1String(h.name))) {
            QFile f(dir + u'/' + name);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
                std::_Exit(1);
            }
        }
    }
    // The application object lives to the end: leave without the static
    // destructors that would outlive it.
    std::fflush(nullptr);
    std::_Exit(0);
}
