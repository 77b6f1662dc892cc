// The page kept for use offline, as the page sees it: what its service
// worker (isolate.js) says of its cache, and a new build that waits.
//   <html data-offline>: "filling" while the build is being kept, "ready"
//   once it opens with no network, "unavailable" when it cannot be kept
//   (a notice says why; the page works online all the same).
//   #update-notice with #update-now: a new build is kept and waits; the
//   button takes it now (the page loads again), else the next load does.

const NEW_VERSION = "A new version of the page is ready: it is used from the next time the page is opened."
const OTHER_TAB = "The page was updated in another tab: load this one again to use the new version."

// `buildId`: this page's build. `page.showMessage` says why the page
// cannot be kept, `page.saveNow` keeps the game before the page loads again.
export function watchOffline(page, buildId) {
    const container = navigator.serviceWorker
    const root = document.documentElement
    const notice = document.getElementById("update-notice")
    const button = document.getElementById("update-now")
    if (!window.pageWorker || !container) {
        if (window.isSecureContext && !container) {
            root.dataset.offline = "unavailable"
            page.showMessage("This browser gives the page no service worker (a private window does that in some browsers), so it cannot be kept for use offline: it works while online.")
        }
        return
    }
    root.dataset.offline = "filling"
    let asked = false
    let waiting = null
    const reload = () => {
        page.saveNow()
        location.reload()
    }
    const show = (text, action) => {
        notice.querySelector(".update-text").textContent = text
        button.textContent = action === "take" ? "Use it now" : "Load again"
        button.dataset.action = action
        notice.hidden = false
    }
    button.addEventListener("click", () => {
        if (button.dataset.action === "take" && waiting) {
            asked = true
            button.disabled = true
            waiting.postMessage({ type: "take" })
        } else {
            reload()
        }
    })
    // Another tab took a new build: this page, of the old one, is now
    // served by the new worker, which says which build it is.
    let changed = false
    container.addEventListener("controllerchange", () => {
        if (asked) {
            reload()
        } else if (container.controller) {
            changed = true
            container.controller.postMessage({ type: "state" })
        }
    })
    container.addEventListener("message", (event) => {
        const data = event.data || {}
        if (data.type !== "offline") return
        if (data.id === buildId) {
            root.dataset.offline = data.state === "none" ? "unavailable" : data.state
            if (data.state === "unavailable") page.showMessage(data.text)
        } else if (changed) {
            show(OTHER_TAB, "reload")
        } else if (waiting && data.state !== "filling") {
            show(NEW_VERSION, "take")
        }
    })
    // A worker of another build that has filled its cache and waits.
    const offer = (worker, atLoad) => {
        waiting = worker
        // Taken, by another tab if this one did not ask.
        worker.addEventListener("statechange", () => {
            if (worker.state === "activated" && !asked) show(OTHER_TAB, "reload")
        })
        if (atLoad && container.controller) {
            // The next load after a new build was kept: take it, unless
            // another tab still shows this one (the worker then says so).
            asked = true
            worker.postMessage({ type: "load" })
        }
        worker.postMessage({ type: "state" })
    }
    container.addEventListener("message", (event) => {
        if ((event.data || {}).type === "waiting") asked = false
    })
    window.pageWorker.then((registration) => {
        // One that installs meanwhile (this load may have started it) is
        // offered once it has filled its cache.
        const track = (worker) => {
            if (!worker) return
            worker.addEventListener("statechange", () => {
                if (worker.state === "installed" && registration.active) offer(worker, false)
            })
        }
        if (registration.waiting) offer(registration.waiting, true)
        else if (registration.active) track(registration.installing)
        registration.addEventListener("updatefound", () => track(registration.installing))
        const current = registration.active || registration.installing || registration.waiting
        if (current) current.postMessage({ type: "state" })
        // The browser looks for a new build at each load; a page left
        // open looks again now and then.
        setInterval(() => registration.update().catch(() => {}), 60 * 60 * 1000)
    }, () => {
        root.dataset.offline = "unavailable"
    })
}
