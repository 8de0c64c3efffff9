// Compiled with every test, with the test's main() renamed to a name of its own (rtv_add_test):
// hands that main to the folder's test program under the test's name.
#include "support/testregistration.h"

int main(int argc, char **argv);

static const TestProgram::Registration registration(RTV_TEST_NAME, &main);
