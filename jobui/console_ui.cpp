#include "jobui/console_ui.h"

#include <string>

#include "files/text_encoding.h"

namespace tembrola {

ConsoleUi::~ConsoleUi() { clearProgressLine(); }

void ConsoleUi::showMessage(std::string_view text) {
    clearProgressLine();
    // One write to an unbuffered stream, not two.
    // Whatever a message was made of, nothing in it reaches the terminal as a control sequence.
    std::string line = escapedText(text, LineBreaks::keep);
    line += '\n';
    err_ << line;
}

// The line counts the inputs and waves; writing a program leaves it as it stands.
void ConsoleUi::showProgress(const ConversionProgress& progress) {
    if (!errIsTerminal_ || progress.step == ConversionStep::writingProgram) return;
    err_ << "\r\x1b[K" << progress.inputNoun << ' ' << progress.input << " of " << progress.inputCount;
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
