/*
 * Installs the catalogue, cart, account, sales representative and quick order features into one
 * host, in that order, then its login windows.
 */
#include "client/kurulum.h"

#include "account/hesap.h"
#include "app/istekformu.h"
#include "cart/sepetsekmesi.h"
#include "catalogue/katalog.h"
#include "hizlisiparis/hizlisiparis.h"
#include "salesrep/temsilci.h"

namespace zenvo {

void OzellikleriKur(OzellikOrtami &ortam) {
    KatalogKur(ortam);
    SepetKur(ortam);
    HesapKur(ortam);
    TemsilciKur(ortam);
    HizliSiparisKur(ortam);
    GirisPencereleriniKur(ortam);
}

} // namespace zenvo
