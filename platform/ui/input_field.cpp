/*
 * Edits UTF-16 text with a caret and an anchor, whose span is the selection. Typed characters,
 * editing keys and the text setters build a candidate text and hand it to Assign, which applies
 * the line and length rules, clamps both positions, refreshes the label and raises the change
 * event. ActivateInputField saves the text that Escape restores and DeactivateInputField closes
 * the edit; in between, OnUpdateSelected feeds in each frame's input.
 */
#include "platform/ui/input_field.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/ui/event_system.h"
#include "platform/ui/utf.h"

namespace engine::ui {

std::string InputField::text() const { return Utf16ToUtf8(_text); }

void InputField::SetText(std::string_view utf8) { Assign(Utf8ToUtf16(utf8), true); }
void InputField::SetTextWithoutNotify(std::string_view utf8) { Assign(Utf8ToUtf16(utf8), false); }

// Newlines go before the cut, so they use up none of the limit: in a single-line field with limit
// 2, "a\nb" becomes "ab". A result equal to the current text refreshes nothing and raises no
// event.
void InputField::Assign(std::u16string text, bool notify) {
    if (_lineType == LineType::SingleLine) std::erase(text, u'\n');
    if (_limit > 0 && static_cast<int>(text.size()) > _limit) text.resize(_limit);
    if (text == _text) return;
    _text = std::move(text);
    int n = static_cast<int>(_text.size());
    _caret = std::min(_caret, n);
    _anchor = std::min(_anchor, n);
    UpdateLabel();
    if (notify) _onValueChanged.Invoke(Utf16ToUtf8(_text));
}

void InputField::SetTextComponent(Text* t) {
    _textComponent = t;
    UpdateLabel();
}

void InputField::SetPlaceholder(Graphic* g) {
    _placeholder = g;
    UpdateLabel();
}

void InputField::SetCharacterLimit(int n) {
    _limit = std::max(n, 0);
    Assign(_text, true);
}

void InputField::UpdateLabel() {
    if (Text* t = _textComponent.Get()) t->SetText16(_text);
    if (Graphic* p = _placeholder.Get()) p->SetEnabled(_text.empty());
}

void InputField::SetCaretPosition(int p) { _caret = _anchor = std::clamp(p, 0, static_cast<int>(_text.size())); }

void InputField::ActivateInputField() {
    // A call on a focused field stops here; going on would overwrite _original with the
    // half-edited text and select everything again.
    if (_focused || !IsActive() || !IsInteractable()) return;
    _focused = true;
    _original = _text;
    // Focusing selects everything, so that typing replaces it.
    _anchor = 0;
    _caret = static_cast<int>(_text.size());
}

void InputField::DeactivateInputField() {
    if (!_focused) return;
    // Cleared before the event, so a handler that deactivates the field again returns at once and
    // does not raise onEndEdit a second time.
    _focused = false;
    _anchor = _caret;
    _onEndEdit.Invoke(Utf16ToUtf8(_text));
}

void InputField::MoveTextEnd(bool shift) {
    _caret = static_cast<int>(_text.size());
    if (!shift) _anchor = _caret;
}

void InputField::MoveTextStart(bool shift) {
    _caret = 0;
    if (!shift) _anchor = 0;
}

bool InputField::DeleteSelection() {
    // False lets Backspace and Delete go on to remove a single character.
    if (_anchor == _caret) return false;
    int a = std::min(_anchor, _caret), b = std::max(_anchor, _caret);
    std::u16string t = _text;
    t.erase(a, b - a);
    _anchor = _caret = a;
    Assign(std::move(t), true);
    return true;
}

void InputField::Insert(std::u16string_view chars) {
    for (char16_t c : chars) {
        if (c == u'\r') c = u'\n';
        if (c == u'\n' && _lineType != LineType::MultiLineNewline) continue;
        int a = std::min(_anchor, _caret), b = std::max(_anchor, _caret);
        std::u16string t = _text;
        t.erase(a, b - a);
        // Measured with the selection already taken out: with limit 3 and "abc" all selected,
        // typing x still fits and gives "x".
        if (_limit > 0 && static_cast<int>(t.size()) >= _limit) continue;
        t.insert(t.begin() + a, c);
        // The first accepted character replaces the selection; collapsing it here makes the next
        // one go in behind.
        _anchor = _caret = a + 1;
        Assign(std::move(t), true);
    }
}

void InputField::OnUpdateSelected(BaseEventData& eventData) {
    if (!_focused) return;
    BaseInputModule* module = eventData.currentInputModule();
    const InputFrame& frame = module ? module->input().Frame() : Input::source().Frame();
    // The frame's typed characters go in before its keys, so that a Return ends the edit of
    // what was typed with it.
    if (!_readOnly && !frame.typed.empty()) Insert(frame.typed);
    for (Key k : frame.keys) {
        int n = static_cast<int>(_text.size());
        switch (k) {
            case Key::Backspace:
                // A selection uses up the key. It is tried before the caret test because the caret
                // may stand at 0 with the selection to its right.
                if (_readOnly || DeleteSelection() || _caret == 0) break;
                {
                    std::u16string t = _text;
                    t.erase(_caret - 1, 1);
                    // Assign only clamps, so the caret is moved here: Backspace at 3 in "abcd"
                    // leaves length 3, and the clamp alone would keep the caret at 3 instead of 2.
                    _caret = _anchor = _caret - 1;
                    Assign(std::move(t), true);
                }
                break;
            case Key::Delete:
                if (_readOnly || DeleteSelection() || _caret >= n) break;
                {
                    std::u16string t = _text;
                    t.erase(_caret, 1);
                    Assign(std::move(t), true);
                }
                break;
            case Key::Left: SetCaretPosition(_caret - 1); break;
            case Key::Right: SetCaretPosition(_caret + 1); break;
            case Key::Home: MoveTextStart(false); break;
            case Key::End: MoveTextEnd(false); break;
            case Key::Return:
                if (_lineType == LineType::MultiLineNewline) {
                    if (!_readOnly) Insert(u"\n");
                } else {
                    DeactivateInputField();
                }
                break;
            case Key::Escape:
                // Restored before the edit ends, so that onEndEdit reports the original text.
                Assign(_original, true);
                DeactivateInputField();
                break;
            case Key::Up:
            case Key::Down:
            case Key::Tab: break;
        }
        // Once the edit has ended, as by Return or Escape, the frame's remaining keys are dropped.
        if (!_focused) break;
    }
    eventData.Use();
}

void InputField::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left) return;
    ActivateInputField();
}

void InputField::OnSubmit(BaseEventData&) {
    if (IsActive() && IsInteractable() && !_focused) ActivateInputField();
}

void InputField::OnSelect(BaseEventData& eventData) {
    Selectable::OnSelect(eventData);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& eventData) {
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

}  // namespace engine::ui
