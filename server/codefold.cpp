#include "server/codefold.h"

namespace zenvo {

char16_t foldCodeChar(char16_t c) {
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
        return c;
    if (c >= u'a' && c <= u'z')
        return char16_t(c - u'a' + u'A');
    if (c < 0x80)
        return 0;
    switch (c) {
    case u'ı':
    case u'İ':
        return u'I';
    case u'ğ':
    case u'Ğ':
        return u'G';
    default:
        break;
    }
    // Other accented Latin letters (ç, ş, ö, ü, â, î, û, é ...) fold to their base letter.
    const QString decomposed = QChar(c).decomposition();
    if (!decomposed.isEmpty() && QChar(c).decompositionTag() == QChar::Canonical)
        return foldCodeChar(decomposed.at(0).unicode());
    return 0;
}

QString normalizeSearchToken(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        if (const char16_t f = foldCodeChar(ch.unicode()))
            out.append(QChar(f));
    }
    return out;
}

} // namespace zenvo
