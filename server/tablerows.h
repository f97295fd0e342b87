#pragma once

#include "server/resulttable.h"

#include <cstddef>
#include <cstdint>

namespace zenvo {

// How a column's cells travel and are stored.
enum class CellKind : std::uint8_t { Int, Double, Bool, String, Blob };
CellKind cellKind(FieldType t);

// Reads a result table's "rows" JSON array straight from the bytes, one pass, with no parser
// index: for a large answer the index costs more to build and fault in than the rows take to
// read. The table has its columns; each row must give one value per column, of the column's
// kind or null. The JSON grammar is checked as strictly as the general parser does (blanks,
// commas, number forms, literals, escapes, UTF-8, no raw control characters in strings).
//
// `p` is at the array's first byte (blanks allowed before it), `end` is the end of the
// document, which must have jsonPadding() readable bytes after it. Returns the position just
// after the closing bracket; nullptr, with the table's rows unspecified, when a cell is one the
// general decoder must read (a blob written with escapes). Throws ProtocolError.
const char *readTableRows(const char *p, const char *end, ResultTable &t);

} // namespace zenvo
