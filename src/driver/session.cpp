/*
 * Binds the platform and copies the limits over their defaults.
 */
#include "driver/session.h"

namespace vantorell {

Session::Session(Platform& os, const Limits& limits) : platform(os) {
  program.limits = limits;
}

}  // namespace vantorell
