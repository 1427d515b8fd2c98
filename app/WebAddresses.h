#pragma once
// Every web page the program opens, in one place: the product page of the
// update question, the maker's site (the about box's link and the "More Free
// Software" menu) and the download pages of the Help menu. They are fixed in
// the program on purpose: no setting or file may redirect them. The domain is
// a reserved example domain until the project has one of its own.
#include <QString>

namespace WebAddresses {

inline QString ProductPage() { return QStringLiteral("https://quorvel.example/download"); }
inline QString MakerSite() { return QStringLiteral("https://quorvel.example/"); }
// Pages 1 to 3 offer textures, 4 to 6 fonts and symbols.
inline QString DownloadPage(int index)
{
    static const char* const pages[] = {"https://quorvel.example/textures/1", "https://quorvel.example/textures/2",
                                        "https://quorvel.example/textures/3", "https://quorvel.example/fonts/1",
                                        "https://quorvel.example/fonts/2",    "https://quorvel.example/fonts/3"};
    return index >= 1 && index <= 6 ? QString::fromLatin1(pages[index - 1]) : QString();
}

}
