#pragma once
#include <QObject>

#include <functional>

class QSocketNotifier;

namespace sonabel {

// Turns SIGTERM, SIGINT and SIGHUP (logging out, Ctrl+C, a closed terminal) into a call on the
// event loop, so that the program ends as if its window had been closed: a running take is
// saved onto its track and the scratch files are removed. One instance per program.
class Beendigungssignale : public QObject {
  public:
    explicit Beendigungssignale(std::function<void()> beenden, QObject* eltern = nullptr);
    ~Beendigungssignale() override;

  private:
    std::function<void()> beenden_;
    QSocketNotifier* melder_ = nullptr;
};

} // namespace sonabel
