int kovra_test_native_answer(void) { return 42; }
