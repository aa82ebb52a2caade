#pragma once
// Something the simulator needs at start could not be opened: bad address, busy port, unusable serial
// device, a control socket path that another simulator serves. main() turns it into exit code 3.
#include <stdexcept>

class StartError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
