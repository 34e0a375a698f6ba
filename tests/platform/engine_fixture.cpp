/*
 * Defines Recorder's kind once, outside the header that tests share.
 */
#include "tests/platform/engine_fixture.h"

namespace salvo::testing {

SALVO_DEFINE_KIND(Recorder);

}  // namespace salvo::testing
