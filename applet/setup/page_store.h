// A Setup page stores only what the user changed. Each page works out its
// record from its controls once as they were loaded (what an untouched page
// would store) and again at store time; a field keeps its value unless the
// two differ. So an untouched page leaves its record exactly as it was,
// also where a control cannot show a stored value as it stands (an empty
// address, a code its list does not offer), and the apply step sees no
// change that the user did not make.
#pragma once

// An accessor of one field of a record, for storeChanged.
#define PAGE_FIELD(expr) [](auto& r) -> auto& { return r.expr; }

template <class R, class... Field>
void storeChanged(R& record, const R& edited, const R& untouched, Field... fields) {
  ((fields(edited) == fields(untouched) ? void() : void(fields(record) = fields(edited))), ...);
}
