#include "jobui/console_ui.h"

#include <string>

namespace tembrola {

ConsoleUi::~ConsoleUi() { clearProgressLine(); }

void ConsoleUi::showMessage(std::string_view text) {
    clearProgressLine();
    // One write to an unbuffered stream, not two.
    std::string line(text);
    line += '\n';
    err_ << line;
}

void ConsoleUi::showProgress(const ConversionProgress& progress) {
    if (!errIsTerminal_) return;
    err_ << "\r\x1b[K" << "listing " << progress.listing << " of " << progress.listingCount;
    if (progress.waveCount != 0) err_ << ", wave " << progress.wave << " of " << progress.waveCount;
    err_.flush();
    progressShown_ = true;
}

void ConsoleUi::clearProgressLine() {
    if (!progressShown_) return;
    err_ << "\r\x1b[K";
    err_.flush();
    progressShown_ = false;
}

}  // namespace tembrola
