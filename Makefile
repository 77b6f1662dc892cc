# Convenience front end over CMake.
BUILD ?= build
JOBS ?= 2

.PHONY: build run test sanitize perft-deep clean

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Builds the engine and starts it on this terminal (type UCI commands).
run: build
	./$(BUILD)/engine

# Builds everything and runs every test.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE=ON >/dev/null
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

# Deep perft of the published positions (minutes, not part of `make test`).
perft-deep: build
	tools/perft-deep.sh $(BUILD)/perft

clean:
	rm -rf $(BUILD) build-sanitize

# libFuzzer runs of the fuzz targets under clang's sanitizers, one after the
# other (FUZZ_SECONDS per target; not part of `make test`).
FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz:
	tools/fuzz.sh $(FUZZ_SECONDS)
