#pragma once
// Qt Test entry point with the same isolated HOME/XDG folders as the core tests.
#include <QApplication>
#include <QTest>

#include "support/TestEnv.h"

#define TWINSWEEP_QTEST_MAIN(TestObject)          \
  int main(int argc, char** argv) {               \
    testsupport::isolateEnvironment();            \
    QApplication app(argc, argv);                 \
    app.setAttribute(Qt::AA_Use96Dpi, true);      \
    TestObject tc;                                \
    return QTest::qExec(&tc, argc, argv);         \
  }
