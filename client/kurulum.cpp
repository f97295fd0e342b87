#include "client/kurulum.h"

#include "cart/sepetsekmesi.h"
#include "catalogue/katalog.h"

namespace zenvo {

void OzellikleriKur(OzellikOrtami &ortam) {
    KatalogKur(ortam);
    SepetKur(ortam);
}

} // namespace zenvo
