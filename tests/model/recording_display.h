// A Display that records every call in order, for tests of the model.
#pragma once

#include <string>
#include <vector>

#include "model/display.h"

namespace tolvik::testing {

// Each Display override appends a tag to calls and its arguments to the matching vector. Tests can
// therefore check both the order of calls and what each call received, and the n-th tag of a kind
// lines up with entry n of that kind's vector.
class RecordingDisplay : public Display {
public:
    struct Graf {
        int N = 0;
        INTEGER100 years;
        REAL100 model, chronology;
    };
    struct GrafRate {
        int N = 0;
        ARRAY366 grw, grt;
    };
    struct Label {
        int label = 0;
        std::string caption;
        Colour colour;
    };
    struct Message {
        std::string text, caption;
    };

    std::vector<std::string> calls;  // "GRAF", "GRAF_RATE", "Label1".."Label3", "MessageBox"
    std::vector<Graf> grafs;
    std::vector<GrafRate> rates;
    std::vector<Label> labels;
    std::vector<Message> messages;

    void GRAF(int N, const INTEGER100& YEARS, const REAL100& MODEL_INDEX, const REAL100& CHRONOLOGY) override {
        calls.push_back("GRAF");
        grafs.push_back({N, YEARS, MODEL_INDEX, CHRONOLOGY});
    }
    void GRAF_RATE(int N, const ARRAY366& GRW, const ARRAY366& GRT) override {
        calls.push_back("GRAF_RATE");
        rates.push_back({N, GRW, GRT});
    }
    void SetStatLabel(int label, const std::string& caption, Colour colour) override {
        // The tag is built from the number as given, so label 2 records "Label2", and a number
        // outside 1..3 still gets a tag.
        calls.push_back("Label" + std::to_string(label));
        labels.push_back({label, caption, colour});
    }
    void MessageBox(const std::string& text, const std::string& caption) override {
        calls.push_back("MessageBox");
        messages.push_back({text, caption});
    }

    // The last caption and colour shown on a label (1 = R, 2 = Glk, 3 = RMSE).
    const Label* last_label(int label) const {
        // Searches newest to oldest so the latest update of that label wins, and returns nullptr
        // if the label was never set.
        for (auto it = labels.rbegin(); it != labels.rend(); ++it)
            if (it->label == label) return &*it;
        return nullptr;
    }
    // Assigning a fresh object empties all five vectors in one step.
    void clear() { *this = RecordingDisplay(); }
};

} // namespace tolvik::testing
