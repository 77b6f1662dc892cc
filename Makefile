# Convenience front end over CMake.
BUILD ?= build
JOBS ?= 2
WINDOWS_BUILD ?= build-windows
WINDOWS_TOOLCHAIN = -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake

.PHONY: build print-compiler run test sanitize test-clang test-gcc perft-deep pgo clean windows test-windows dist dist-check web web-serve test-web exe

# `make EXE=<path>` builds only the engine instead, as distributed-testing
# workers build engines (see the exe target).
ifdef EXE
.DEFAULT_GOAL := exe
endif

# The compiler of the default build: clang++ where it is installed (its code
# runs the search a few percent faster than g++'s), else g++. CXX=<compiler>
# on the command line or in the environment chooses another.
ifeq ($(origin CXX),default)
ENGINE_CXX := $(or $(shell command -v clang++ 2>/dev/null),g++)
else
ENGINE_CXX := $(CXX)
endif

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=$(ENGINE_CXX) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The compiler the default build uses (read by bench/compare.sh).
print-compiler:
	@echo $(ENGINE_CXX)

# The engine alone, built as the default build is (Release, tuned for this
# machine, with its compiler unless CXX names another), copied to EXE. One
# build directory per compiler: CMake keeps the compiler a directory was set
# up with.
EXE_BUILD = build-exe/$(subst /,_,$(ENGINE_CXX))
exe:
	@test -n "$(EXE)" || { echo "usage: make EXE=<path> [CXX=<compiler>]"; exit 2; }
	cmake -S . -B $(EXE_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=$(ENGINE_CXX) -DENGINE_TESTS=OFF >/dev/null
	cmake --build $(EXE_BUILD) -j $(JOBS) --target engine
	cp $(EXE_BUILD)/engine $(EXE)

# Builds the engine alone (not the tests and tools) and starts it on this
# terminal (type UCI commands). "quit" ends the engine with status 1, the
# end of input with 0: both are a normal end here.
run:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=$(ENGINE_CXX) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target engine
	./$(BUILD)/engine || [ $$? -eq 1 ]

# Builds everything and runs every test.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE=ON >/dev/null
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

# The whole test suite built with clang and with g++, to catch what one
# compiler lets through (build directories `build-clang` and `build-gcc`).
test-clang:
	cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	cmake --build build-clang -j $(JOBS)
	cd build-clang && ctest --output-on-failure -j $(JOBS)

test-gcc:
	cmake -S . -B build-gcc -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ >/dev/null
	cmake --build build-gcc -j $(JOBS)
	cd build-gcc && ctest --output-on-failure -j $(JOBS)

# Windows: engine.exe, perft.exe and bench.exe, cross-built with mingw-w64
# (installed when missing, with wine for the tests), and win_relay.exe, which
# gives a program under wine a real Windows pipe (see docs/development.md).
windows:
	tools/install-windows-deps.sh
	cmake -S . -B $(WINDOWS_BUILD) $(WINDOWS_TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target engine perft bench win_relay

# The whole test suite, cross-built for Windows and run under wine; a test
# that fails gets one more run (see tools/ctest-wine.sh).
test-windows: windows
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	tools/ctest-wine.sh $(WINDOWS_BUILD) $(JOBS)

# The browser build in build-web/: the WebAssembly engine, its worker, the
# page and engine-cli.mjs (the engine as a console program under Node.js).
# Installs emscripten, chromium and the page's npm packages when missing.
web:
	tools/build-web.sh

# Serves build-web/ at http://127.0.0.1:8080/ (PORT=N for another port) with
# the cross-origin isolation headers that the engine's shared memory needs.
PORT ?= 8080
web-serve: web
	node web/server/serve.mjs --root build-web --port $(PORT)

# The process-level tests against the WebAssembly engine through
# engine-cli.mjs, its bench total through UCI, and the page in headless
# Chromium.
test-web: build web
	tools/test-web.sh $(BUILD)

# Mutation testing of web/chess with Stryker in a sandbox, outside `make test` and CI (MUTATE=web/chess/pgn.mjs: one module).
MUTATE ?= web/chess/*.mjs
STRYKER_RUN ?= web
.PHONY: mutate-web
mutate-web:
	test -x web/node_modules/.bin/stryker || PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 npm ci --prefix web --no-audit --no-fund
	STRYKER_RUN=$(STRYKER_RUN) web/node_modules/.bin/stryker run web/stryker.config.mjs --mutate '$(MUTATE)' $(STRYKER_ARGS)

# Mutation testing of the engine client and the npm package against the tests that drive them over build-web's wasm engine (minutes: each mutant starts engines, packs the package and a browser); before each release and after a change to web/engine or web/npm.
.PHONY: mutate-web-engine
mutate-web-engine:
	test -x web/node_modules/.bin/stryker || PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 npm ci --prefix web --no-audit --no-fund
	test -f build-web/engine/engine.wasm || $(MAKE) web
	STRYKER_RUN=web-client WEB_ROOT=$(CURDIR)/build-web web/node_modules/.bin/stryker run web/stryker-engine.config.mjs --mutate web/engine/engine-client.mjs $(STRYKER_ARGS)
	STRYKER_RUN=web-npm WEB_ROOT=$(CURDIR)/build-web web/node_modules/.bin/stryker run web/stryker-engine.config.mjs --mutate web/npm/index.mjs $(STRYKER_ARGS)

# Mutation testing of the engine: each one-line fault of tools/engine-mutants.txt
# built in a copy of the tree (never this one) and run against ctest -LE e2e;
# fails when a fault survives or an entry no longer matches its source.
# MUTANTS=1,4 runs only those entries.
.PHONY: mutate-engine
mutate-engine:
	node tools/mutate-engine.mjs --jobs $(JOBS) $(if $(MUTANTS),--only $(MUTANTS))

# The release in dist/ (version from VERSION): Linux (static) and Windows
# binaries, each portable x86-64 and x86-64-v3, the Debian package (checked
# by lintian), the Windows zip, the npm package, the browser build and
# SHA256SUMS; every binary checked by its bench node total. Installs
# mingw-w64, wine, emscripten, zip, dpkg-dev and lintian when missing.
dist:
	tools/install-windows-deps.sh
	tools/install-dist-deps.sh
	tools/make-dist.sh

# After `make dist`: installs and runs each artefact as its users do (the
# .deb with apt-get, then removed; the zip's .exe files under wine; the npm
# tarball in a scratch project, offline) and runs the x86-64-v3 builds
# under qemu-x86_64 playing an older processor. Installs qemu-user.
dist-check:
	tools/install-dist-deps.sh --check
	tools/check-dist.sh

# The engine, bench and perft built with the profile of one bench run
# (profile-guided optimisation) in build-pgo/; same moves, same node counts.
# Built with g++, whose profile options the build uses.
PGO_BUILD ?= build-pgo
pgo:
	cmake -S . -B $(PGO_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DENGINE_TESTS=OFF -DENGINE_PGO=generate >/dev/null
	cmake --build $(PGO_BUILD) -j $(JOBS) --target bench
	rm -rf $(PGO_BUILD)/pgo-data
	./$(PGO_BUILD)/bench
	cmake -S . -B $(PGO_BUILD) -DENGINE_PGO=use >/dev/null
	cmake --build $(PGO_BUILD) -j $(JOBS) --target engine bench perft

# Deep perft of the published positions (minutes, not part of `make test`).
perft-deep: build
	tools/perft-deep.sh $(BUILD)/perft

clean:
	rm -rf $(BUILD) build-sanitize build-clang build-gcc build-pgo $(WINDOWS_BUILD) build-dist dist build-exe build-wasm build-web

# libFuzzer runs of the fuzz targets under clang's sanitizers, one after the
# other (FUZZ_SECONDS per target; not part of `make test`).
FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz:
	tools/fuzz.sh $(FUZZ_SECONDS)
