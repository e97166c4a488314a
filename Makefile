# The two set-up commands: `make run` and `make test`. Both install what is missing first.
# PORT=N: with `make run` and no display, the port of serve mode.
# SANITIZE=1 builds with AddressSanitizer + UndefinedBehaviorSanitizer (in build-asan/).
# WERROR=ON turns warnings into errors (CI does this).
# `make install` installs under PREFIX (default /usr/local), staged under DESTDIR when given;
# `make deb` writes a Debian package into $(BUILD_DIR)/packages/.
# `make fuzz SECONDS=N` runs every fuzz target for N seconds (clang + libFuzzer, in build-fuzz/);
# FUZZ_TARGETS="fen pgn" picks some of them.

SANITIZE ?= 0
SECONDS ?= 60
FUZZ_TARGETS ?=
WERROR ?= OFF
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
ifeq ($(SANITIZE),1)
BUILD_DIR ?= build-asan
CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_SANITIZE=ON
else
BUILD_DIR ?= build
CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=Release
endif

.PHONY: all deps build run test test-long bench fuzz format clean install deb

all: build

deps:
	@tools/setup/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) -DQUORVEL_WERROR=$(WERROR) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Opens the window when there is a display; otherwise serves the interface on 127.0.0.1 and prints the
# address to open in a browser (PORT=N picks the port).
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  exec $(BUILD_DIR)/host/app/quorvel-gui; \
	else \
	  echo "No display: starting serve mode."; \
	  exec $(BUILD_DIR)/host/app/quorvel-gui --serve $(if $(PORT),--port $(PORT)); \
	fi

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -LE long

# The fault and load tests at their full counts (about an hour).
test-long: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -L long

install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

deb: build
	@cd $(BUILD_DIR) && cpack -G DEB -B packages >/dev/null && ls -1 "$$PWD"/packages/*.deb

bench: build
	@bench/run.sh $(BUILD_DIR)

fuzz:
	@tools/setup/install-deps.sh --fuzz
	@tools/fuzz/run.sh $(SECONDS) $(FUZZ_TARGETS)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf build build-asan build-fuzz
