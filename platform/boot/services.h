// The services of the machine that areas above COM and DDE provide: the shell link class
// and Program Manager.
#pragma once

namespace win {

// Registers the shell link class in COM's class table and Program Manager in the DDE server
// table; calling it again changes nothing. The platform library calls it before main (its
// registering object is linked whole), so programs and tests need not.
void RegisterMachineServices();

}  // namespace win
