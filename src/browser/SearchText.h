// The search's view of a text: without the 15 characters that searching ignores
// (& ( ) - _ + [ ] ' @ : ? . , and the blank), and with accents taken off the letters that carry
// them ("Björk" reads "Bjork", "Sigur Rós" "SigurRos"), so that a search ignores accents as it
// ignores case.
#pragma once

#include <QString>

// Writes the normalised `text` into `out` (reusing its storage) and returns it.
const QString& NormaliseForSearch(const QString& text, QString& out);

// What a search for `typed` looks for in texts normalised by NormaliseForSearch: the normalised
// text; when that is empty because `typed` holds only ignored characters (a lone "'", "_" or
// "["), those characters themselves (blanks dropped, accents taken off), which are then looked
// for in the texts as they are. Empty when `typed` is empty or blank: every text matches.
struct SearchWanted {
    QString text;
    bool literal = false; // look in the unnormalised texts (see AccentsOff)
};
SearchWanted WantedForSearch(const QString& typed);

// `text` with accents taken off and nothing else changed, written into `out` and returned.
const QString& AccentsOff(const QString& text, QString& out);
