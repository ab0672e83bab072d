// Cancel of a record form (the record screen and the detail form): the
// marks of failed validation go, and every pending edit of the form is
// dropped, its own queries' and those of the data sets its data sources
// show, but its list's (which it keeps browsing).
#pragma once

namespace core {
class DataSetOwner;
}
namespace data {
class DataSet;
}
namespace ui {
class Component;
}

namespace records {

// Clears each "invalidate:true" mark of the form's components and cancels
// the pending edit of every data set of `owner` and of the form's data
// sources, all but `list`. A data set's refusal to cancel is thrown on.
void ov_CancelPendingEdits(ui::Component& form, core::DataSetOwner& owner,
                           const data::DataSet& list);

}  // namespace records
