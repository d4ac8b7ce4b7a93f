#include "browser/SearchText.h"

#include <array>

namespace {
bool Ignored(QChar c) {
    switch (c.unicode()) {
    case '&':
    case '(':
    case ')':
    case '-':
    case '_':
    case '+':
    case '[':
    case ']':
    case '\'':
    case '@':
    case ':':
    case '?':
    case '.':
    case ',':
    case ' ':
        return true;
    default:
        return false;
    }
}

constexpr char16_t kUnknown = 0xFFFF; // not looked up yet (U+FFFF is no character)
constexpr char16_t kDropped = 0;      // a combining accent: taken off entirely

// The letter under an accented letter: the first character of its canonical decomposition,
// followed down, when everything after it is a combining accent (U+0300 to U+036F). Letters whose
// decomposition is not letter-plus-accents (Hangul syllables, for one) stay as they are.
char16_t BaseOf(char16_t c) {
    if (c >= 0x0300 && c <= 0x036F)
        return kDropped;
    const QChar ch(c);
    if (ch.decompositionTag() != QChar::Canonical)
        return c;
    const QString parts = ch.decomposition();
    if (parts.isEmpty() || parts[0].isSurrogate())
        return c;
    for (qsizetype i = 1; i < parts.size(); ++i)
        if (parts[i].unicode() < 0x0300 || parts[i].unicode() > 0x036F)
            return c;
    return BaseOf(parts[0].unicode());
}

// The base of every character of the Basic Multilingual Plane outside ASCII, looked up once
// each on first sight: a keystroke's search reads the table, never the Unicode data.
char16_t Folded(char16_t c) {
    static std::array<char16_t, 0x10000> table = [] {
        std::array<char16_t, 0x10000> fresh;
        fresh.fill(kUnknown);
        return fresh;
    }();
    char16_t& entry = table[c];
    if (entry == kUnknown)
        entry = BaseOf(c);
    return entry;
}

// Copies `text` into `out` without the characters `skip` names and with accents off.
template <typename Skip> const QString& Fold(const QString& text, QString& out, Skip skip) {
    out.resize(text.size());
    QChar* to = out.data();
    qsizetype kept = 0;
    for (const QChar c : text) {
        char16_t u = c.unicode();
        if (u >= 0x80 && (u = Folded(u)) == kDropped)
            continue;
        if (!skip(QChar(u)))
            to[kept++] = QChar(u);
    }
    out.truncate(kept);
    return out;
}
} // namespace

const QString& NormaliseForSearch(const QString& text, QString& out) {
    return Fold(text, out, Ignored);
}

const QString& AccentsOff(const QString& text, QString& out) {
    return Fold(text, out, [](QChar) { return false; });
}

SearchWanted WantedForSearch(const QString& typed) {
    SearchWanted wanted;
    NormaliseForSearch(typed, wanted.text);
    if (wanted.text.isEmpty()) {
        Fold(typed, wanted.text, [](QChar c) { return c == QLatin1Char(' '); });
        wanted.literal = !wanted.text.isEmpty();
    }
    return wanted;
}
