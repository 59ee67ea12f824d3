#include "db/SchemaSteps.h"

#include <iterator>

#include "db/Schema.h"

namespace schema {
namespace {

// Version 4: no index of schools. Every new child went into it at a random
// place, so storing slowed down as the table grew (a tenth at a million
// persons); a school's children are found by reading the person rows, which
// referrals and report batches do rarely, and statistics of whole schools
// take their sums from the group counts.
QStringList version4(dialect::Engine) { return {QStringLiteral("DROP INDEX IF EXISTS person_school")}; }

// Version 5: a test code outside the report's tables (a hearing verdict 7,
// a plate number 8, a speech result of another length or with another part)
// makes a result unreadable, where version 4 took it for one without a
// finding. No statement: every stored result is judged again, and the
// triggers carry each changed finding into its person row and the counts
// per group.
QStringList version5(dialect::Engine) { return {}; }

const Step kSteps[] = {
    {1, frozen::version1, DataPass::None},
    {2, frozen::version2, DataPass::None},
    {3, frozen::version3, DataPass::JudgeEveryResult},
    {4, version4, DataPass::None},
    {5, version5, DataPass::JudgeEveryResult},
};

static_assert(std::size(kSteps) == kVersion, "every version has its step");

}  // namespace

std::span<const Step> steps() { return kSteps; }

}  // namespace schema
