#pragma once

namespace zenvo {

class OzellikOrtami;

// Installs every feature of the program into the main window's host.
void OzellikleriKur(OzellikOrtami &ortam);

} // namespace zenvo
