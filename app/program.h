#pragma once

#include <functional>

namespace zenvo {

class OzellikOrtami;

// The program: `zenvo` opens the login and the main window; `zenvo --print-machine-id` prints
// this machine's identity (for registering it on the server) and ends. `ozellikleriKur` installs
// the features into the main window's host before the login.
int ProgramCalistir(int argc, char **argv,
                    const std::function<void(OzellikOrtami &)> &ozellikleriKur = {});

// How the layers below show what they cannot show themselves: the connection message and a
// failed Excel export through MesajGoster, the busy cursor during a call on the user-interface
// thread.
void KancalariKur();

} // namespace zenvo
