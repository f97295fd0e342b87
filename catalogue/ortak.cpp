/*
 * Shows the stock and order columns, and lets them be customised, only for sales-representative
 * user types; for others both are switched off.
 */
#include "catalogue/ortak.h"

#include "server/records.h"
#include "widgets/grid.h"

namespace zenvo {

void TemsilciKolonlariniUygula(Grid &grid, int musteriTipi) {
    const bool temsilci = usertype::isSalesRepresentative(musteriTipi);
    for (const char *key : {"KALAN", "ALINANSIPARIS", "VERILENSIPARIS"}) {
        grid.setColumnVisible(QString::fromLatin1(key), temsilci);
        grid.setColumnCustomizable(QString::fromLatin1(key), temsilci);
    }
}

} // namespace zenvo
