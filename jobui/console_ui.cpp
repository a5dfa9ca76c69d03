#include "jobui/console_ui.h"

namespace tembrola {

ConsoleUi::~ConsoleUi() { clearProgressLine(); }

void ConsoleUi::showMessage(std::string_view text) {
    clearProgressLine();
    err_ << text << '\n';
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
