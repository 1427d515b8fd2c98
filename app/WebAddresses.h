#pragma once
// The web pages the program opens: the product page of the update question,
// the maker's site, and the download pages of the Help menu.
#include <QString>

namespace WebAddresses {

inline QString ProductPage() { return QStringLiteral("https://quorvel.org/download"); }
inline QString MakerSite() { return QStringLiteral("https://quorvel.org"); }
// Pages 1 to 3 offer textures, 4 to 6 fonts and symbols.
inline QString DownloadPage(int index)
{
    static const char* const pages[] = {"https://quorvel.org/textures/1", "https://quorvel.org/textures/2",
                                        "https://quorvel.org/textures/3", "https://quorvel.org/fonts/1",
                                        "https://quorvel.org/fonts/2",    "https://quorvel.org/fonts/3"};
    return index >= 1 && index <= 6 ? QString::fromLatin1(pages[index - 1]) : QString();
}

}
