# Run by ctest in place of a test that this build cannot make: it fails with QV_MESSAGE.
message(FATAL_ERROR "${QV_MESSAGE}")
