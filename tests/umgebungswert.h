#pragma once
// For tests: an environment variable set for one test and restored afterwards.
#include <QByteArray>
#include <QtGlobal>

#include <string>

namespace sonabel {

class Umgebungswert {
  public:
    Umgebungswert(const char* name, const std::string& wert)
        : name_(name), alt_(qgetenv(name)), hatte_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, QByteArray::fromStdString(wert));
    }
    ~Umgebungswert() {
        if (hatte_) {
            qputenv(name_, alt_);
        } else {
            qunsetenv(name_);
        }
    }
    Umgebungswert(const Umgebungswert&) = delete;
    Umgebungswert& operator=(const Umgebungswert&) = delete;

  private:
    const char* name_;
    QByteArray alt_;
    bool hatte_;
};

} // namespace sonabel
