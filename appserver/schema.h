#pragma once

#include "server/codefold.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zenvo::appserver {

// Creates every table and index of the server database (IF NOT EXISTS, so it is safe to run on
// an existing file). Throws DbError carrying SQLite's message on failure.
void createSchema(sqlite3 *db);

// The same folding, but each run of characters that are neither letters nor digits becomes one
// blank; leading and trailing blanks are removed. "Fren balatası, ön" gives "FREN BALATASI ON".
QString foldSearchText(QStringView text);

// Search words of a text: pieces between blanks (and , ; ( )), each normalised with
// normalizeSearchToken, empty ones left out. A piece keeps its inner punctuation, so "1.3"
// gives "13" and "G50-70" gives "G5070". Used for item names and for search texts alike.
QStringList searchWords(QStringView text);

// The searchable text of one stock item.
struct ItemSearchText {
    // Codes: each one becomes a single token, whatever blanks or punctuation it carries.
    QStringList codes;
    // Names, makes and models: each of their searchWords() becomes a token.
    QStringList words;
};

// Distinct tokens of one item, in first-seen order; empty tokens are left out.
QStringList itemSearchTokens(const ItemSearchText &item);

// Exclusive upper bound of the tokens that start with prefix, for
// `TOKEN >= prefix AND TOKEN < tokenPrefixEnd(prefix)`. Tokens are plain ASCII upper case
// letters and digits, so the bound is the prefix with its last character incremented.
QString tokenPrefixEnd(QStringView prefix);

// Stock numbers found for a search text. An item is found when one of its tokens starts with
// the whole text normalised (so "G50 70" finds the code "G50-70"), or when each of the first
// kMaxSearchWords distinct searchWords() of the text starts one of its tokens ("fren ön
// doblo"). Items with a code equal to the whole text normalised come first, then the others;
// each group ascending. limit 0: no limit; a limit keeps the first ones of that order.
// Throws DbError on an SQLite error.
inline constexpr qsizetype kMaxSearchWords = 8;
std::vector<int> searchStockNumbers(sqlite3 *db, QStringView text, int limit = 0);

// Writes the search index of items: add() each item once, then finish(). Runs inside the
// caller's transaction.
class SearchIndexWriter final {
public:
    explicit SearchIndexWriter(sqlite3 *db);
    ~SearchIndexWriter();
    SearchIndexWriter(const SearchIndexWriter &) = delete;
    SearchIndexWriter &operator=(const SearchIndexWriter &) = delete;
    void add(int stockNo, const ItemSearchText &item);
    void finish();

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_code = nullptr;
    sqlite3_stmt *m_index = nullptr;
    // Word tokens and the items that have them, as bit sets; stock numbers from
    // kMaxBitSetItem on leave the sets out.
    static constexpr int kMaxBitSetItem = 1 << 24;
    QHash<QByteArray, std::vector<std::uint64_t>> m_words;
    bool m_bitSets = true;
};

// Empties the search index; a refilled catalogue is indexed through SearchIndexWriter.
void clearSearchIndex(sqlite3 *db);

// Indexes every item afresh from its code, barcode, maker, OEM, finish and DP codes and its
// names and maker name. Runs inside the caller's transaction.
void rebuildSearchIndex(sqlite3 *db);

// A database whose search index an earlier zenvo-server laid out otherwise (or not at all) has
// it rebuilt from its items, in one transaction; false when it is already current.
bool bringSearchIndexUpToDate(sqlite3 *db);

} // namespace zenvo::appserver
