// The print device. A print is one job handed to the system's print spooler
// (`lp`, or `lpr` where there is no `lp`), and the caller learns whether the
// spooler took it. What the job holds, and what to tell the user when it
// fails, is the caller's business.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/end_watch.h"
#include "platform/refusal.h"

namespace veradozi {

// Device error numbers; the failure code of a device error is 150 plus one of
// them.
namespace device_error {
inline constexpr std::uint16_t kNotReady = 2;     // the spooler refused the job
inline constexpr std::uint16_t kWriteFault = 10;  // the job could not be handed over
inline constexpr std::uint16_t kGeneralFailure = 12;
}  // namespace device_error

class Printer {
 public:
  virtual ~Printer() = default;
  // Sends `job` as one print job, its bytes exactly as given, and waits for
  // the device's answer: nothing when the job was taken, or the refusal in
  // the spooler's own words or the system's, as in "lp: Error - no default
  // destination available." with the code 152.
  virtual std::optional<Refusal> printJob(std::string_view job) = 0;
};

// The system's print spooler. Nothing is opened or looked up when it is made,
// so a machine without a spooler still starts; the spooler is looked up on
// PATH at every print. The job goes to the spooler's standard input; its
// standard output and error are collected and never reach the terminal. A
// spooler that has not answered within `patience` is stopped and counts as
// not ready, so a hung print service cannot freeze the program with the form
// unsaved. The program ignores SIGPIPE, so a spooler that goes away before it
// has read the job makes a failed write, not the end of the program.
//
// Only absolute PATH entries are searched: an empty or relative entry would
// stand for the working directory, where anyone who can write there could
// plant an `lp` of their own.
//
// While it waits, the break key, a request to end the program (terminate,
// hang-up, quit and the like) or a terminal that has gone ends it at once,
// as at any key wait: the spooler is stopped and StopProgram is thrown.
// Other keys typed meanwhile are kept for after the print. The spooler runs under a
// keeper, a child of the program in a session of its own, which passes on
// how the spooler ended and which the system tells when the program dies:
// the keeper then stops the spooler and all it started, so even a program
// killed outright leaves no spooler behind.
class SpoolerPrinter final : public Printer {
 public:
  explicit SpoolerPrinter(std::chrono::milliseconds patience = std::chrono::seconds(60)) : patience_(patience) {}

  // Ends that a print's wait looks for; without one, only the patience ends it.
  void watchForEnds(EndWatch& watch) { ends_ = &watch; }

  std::optional<Refusal> printJob(std::string_view job) override;

 private:
  std::chrono::milliseconds patience_;
  EndWatch* ends_ = nullptr;
};

}  // namespace veradozi
