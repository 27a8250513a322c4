// The control's waits under the operator's commands, and the script commands of the key pipe.
#include "screngine_support.h"

#include <gtest/gtest.h>

using namespace NScrTest;

using ScriptControlTest = ScriptEngineTest;
