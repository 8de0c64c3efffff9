// The test programs: one per folder of tests, running the test named first on its command line.
#pragma once

#include <QStringList>

namespace TestProgram {

// The arguments that run the current test again in a process of its own, followed by the
// arguments given (the test's own functions, say): the program's path is
// QCoreApplication::applicationFilePath().
QStringList argumentsForItself(const QStringList &arguments = {});

} // namespace TestProgram
