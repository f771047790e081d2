#pragma once

// Whether this process runs with an administrator's rights raised (an elevated token).
bool RunsElevated();
