#pragma once
// A list that gets the focus says its current entry, not only "list with N items".
class QListWidget;

namespace sonabel {

// Tells the screen reader the current entry of `liste` once the focus event of the list itself
// has gone out; nothing when the list has no current entry or lost the focus meanwhile.
void EintragAnsagen(QListWidget* liste);

} // namespace sonabel
