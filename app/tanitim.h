#pragma once

#include <QString>

namespace zenvo {

class TForm1;

// What the firm publishes for the start: the scrolling text, the three banners, the number of
// opening advertisements and the tab counters, loaded by the start-up chain after the login
// (each step on its own connection clone, every change of a control through the hand-over),
// and the opening advertisements shown by the chain's continuation.
namespace tanitim {

// Adds the six steps to the main window's chain, after the header step, and sets the
// continuation (AcilisReklamGoster).
void BaslangicAdimlariniEkle(TForm1 &form);

// The chain's steps (worker thread).
void KayanYaziAl(TForm1 &form);
void BannerREsimAl(TForm1 &form);
void BannerREsimAlUst(TForm1 &form);
void BannerREsimAlAlt(TForm1 &form);
void AcilisReklamAdetAl(TForm1 &form);
void BalonYaz(TForm1 &form);

// The continuation (user-interface thread): the opening advertisements when the server offers
// any, then what the one clicked leads to.
void AcilisReklamGoster(TForm1 &form);
// What a clicked advertisement leads to: "#KAMPANYA#" the campaign list (not for a user who
// sees no campaigns), "#YENİ#" the new items, any other text a stock search for it.
void ReklamAramasiniUygula(TForm1 &form, const QString &arama);

// The balances counter: the shortest form of the amount with the user's decimal separator and
// no thousands separators.
QString BakiyeSayisi(double tutar);

} // namespace tanitim

} // namespace zenvo
