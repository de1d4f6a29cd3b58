#include "driver/session.h"

namespace vantorell {

Session::Session(Platform& os) : platform(os) {}

}  // namespace vantorell
