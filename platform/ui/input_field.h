// A text input field. Selecting it (by a press, or through the event system) starts editing:
// the whole text is selected and the typed characters and editing keys of each frame change
// it. Every change of the text raises onValueChanged; the end of an edit (Return in a single-line
// field, deselection, or Escape, which also puts the text back as it was) raises onEndEdit. The
// text shows in the text component, or the placeholder does while the text is empty. The text
// is kept as UTF-16 code units; the UTF-8 accessors convert at the border.
#pragma once

#include <string>

#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace engine::ui {

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public IUpdateSelectedHandler,
                   public ISubmitHandler {
public:
    enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };

    const char* TypeName() const override { return "InputField"; }

    std::string text() const;
    // Sets the text (cut to the character limit); a change raises onValueChanged.
    void SetText(std::string_view utf8);
    void SetTextWithoutNotify(std::string_view utf8);
    const std::u16string& text16() const { return _text; }

    Text* textComponent() const { return _textComponent.Get(); }
    void SetTextComponent(Text* t);
    Graphic* placeholder() const { return _placeholder.Get(); }
    void SetPlaceholder(Graphic* g);
    // 0: no limit; otherwise the most code units the text may have.
    int characterLimit() const { return _limit; }
    void SetCharacterLimit(int n);
    LineType lineType() const { return _lineType; }
    void SetLineType(LineType t) { _lineType = t; }
    bool readOnly() const { return _readOnly; }
    void SetReadOnly(bool v) { _readOnly = v; }

    bool isFocused() const { return _focused; }
    // Code unit positions: the caret (selection focus) and the other end of the selection.
    int caretPosition() const { return _caret; }
    void SetCaretPosition(int p);
    int selectionAnchorPosition() const { return _anchor; }
    int selectionFocusPosition() const { return _caret; }

    void ActivateInputField();
    void DeactivateInputField();
    // Puts the caret at the end; with `shift`, the selection grows to it, else it is emptied.
    void MoveTextEnd(bool shift);
    void MoveTextStart(bool shift);

    UIEvent<const std::string&>& onValueChanged() { return _onValueChanged; }
    UIEvent<const std::string&>& onEndEdit() { return _onEndEdit; }

    void OnPointerClick(PointerEventData& eventData) override;
    void OnUpdateSelected(BaseEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;

protected:
    void OnDisable() override;

private:
    std::u16string _text, _original;
    Ref<Text> _textComponent;
    Ref<Graphic> _placeholder;
    int _limit = 0;
    LineType _lineType = LineType::SingleLine;
    bool _readOnly = false, _focused = false;
    int _caret = 0, _anchor = 0;
    UIEvent<const std::string&> _onValueChanged, _onEndEdit;

    void Assign(std::u16string text, bool notify);
    void Insert(std::u16string_view chars);
    bool DeleteSelection();
    void UpdateLabel();
};

}  // namespace engine::ui
