#include <QApplication>
#include <gtest/gtest.h>

// One QApplication for every test program, offscreen, so that window tests run without a
// display. The platform must be set before the application exists, also when ctest lists the
// tests.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
