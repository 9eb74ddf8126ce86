#include "shell/form1.h"

namespace sonabel {

form1::form1(QWidget* eltern) : QWidget(eltern) {
    setObjectName("form1");
    setWindowTitle(QString::fromUtf8(Programmtitel));
}

} // namespace sonabel
