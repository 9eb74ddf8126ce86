#pragma once
// Text fields that the screen reader reads whole. For a single-line field, Qt 6.4 answers the
// question "which text attributes apply from where to where" with an empty range at the asked
// offset. Orca joins those ranges to find the text of one language and so drops the last
// character of every field: "44100" is read "4410", "0:02" is read "0:0". The interface set up
// here answers for a line edit with one range over the whole text, and otherwise serves what
// Qt's own serves: the value, the caret, the selection, the characters' places, editing.
namespace sonabel {

// Puts the interface in place for every QLineEdit of the program, including those of input
// boxes. Call once, after the QApplication exists and before a window is shown.
void TextfelderGanzLesbar();

} // namespace sonabel
