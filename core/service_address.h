#pragma once
// The maker's service mail address: the recipient of the plant's own reports to the
// maker (a clock found wrong and adjusted, a main relay forced on) where no recipient is
// set. It is empty: such messages are still queued in the outbox, so they are kept and
// shown there, and reach a recipient only once a site names one.
inline constexpr char kMakerServiceMailAddress[] = "";
