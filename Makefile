# The two commands: `make run` starts the editor in this terminal, `make test`
# builds everything and runs the whole suite, then again under the sanitizers.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
ASAN_BUILD ?= build-asan
CMAKE_FLAGS ?=
WERROR ?= ON
# make bench: repetitions of each benchmark (medians reported), and the core
# to pin it to (BENCH_CPU=3 runs it under taskset -c 3; empty: not pinned).
BENCH_REPETITIONS ?= 9
BENCH_CPU ?=

.PHONY: run test deps build build-asan test-plain test-asan bench install deb clean web serve

deps:
	@bash dev/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVELMORA_WERROR=$(WERROR) -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The editor's first question comes first: the build's progress goes to a log,
# and only its errors and warnings are shown, when there are any.
run: deps
	@mkdir -p $(BUILD)
	@{ cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=$(WERROR) $(CMAKE_FLAGS) && \
	   cmake --build $(BUILD) -j $(JOBS) --target velmora-trackedit; } >$(BUILD)/run-build.log 2>&1 || \
	 { grep -vE '^(\[ *[0-9]+%\]|-- |gmake|make\[)' $(BUILD)/run-build.log; exit 1; }
	@grep -E 'warning:' $(BUILD)/run-build.log || true
	./$(BUILD)/velmora-trackedit

# The browser tests need the web build too.
test-plain: build web
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

test: test-plain test-asan

bench: build web
	$(if $(BENCH_CPU),taskset -c $(BENCH_CPU)) ./$(BUILD)/bench/velmora_bench \
	  --benchmark_repetitions=$(BENCH_REPETITIONS) --benchmark_report_aggregates_only=true
	bash bench/window_idle_cpu.sh $(BUILD) $(CURDIR)
	bash bench/window_first_frame.sh $(BUILD) $(CURDIR)
	cd tests/web && { [ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund; } && \
	  node bench.mjs $(CURDIR)/$(BUILD) $(CURDIR)/$(WEB_BUILD)

# The editor as a web page (emscripten), in its own build folder.  Debian's
# emscripten needs node's module path for its optimiser at -O2.
WEB_BUILD ?= build-web
# The closure compiler that shortens the program's script and terser that
# shortens the page's come from the committed lock in web/tools (Debian's
# closure is too old for this emscripten).
WEB_CLOSURE = $(CURDIR)/web/tools/node_modules/.bin/google-closure-compiler
WEB_TERSER = $(CURDIR)/web/tools/node_modules/terser/package.json
web: deps
	@[ -x $(WEB_CLOSURE) ] && [ -f $(WEB_TERSER) ] || (cd web/tools && npm ci --no-audit --no-fund)
	NODE_PATH=/usr/share/nodejs EM_CLOSURE_COMPILER=$(WEB_CLOSURE) emcmake cmake -S web -B $(WEB_BUILD) -DVELMORA_WERROR=$(WERROR) >/dev/null
	NODE_PATH=/usr/share/nodejs EM_CLOSURE_COMPILER=$(WEB_CLOSURE) cmake --build $(WEB_BUILD) -j $(JOBS)

serve: web
	node tests/web/serve.mjs $(WEB_BUILD)

install: build
	cmake --install $(BUILD) --prefix $(or $(PREFIX),/usr/local)

# The Debian package of what `make install` installs, left in the build
# folder ($(BUILD)/velmora-trackedit_VERSION_ARCH.deb).
deb: build
	bash packaging/deb/build-deb.sh $(BUILD) $(CURDIR) $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WEB_BUILD)
