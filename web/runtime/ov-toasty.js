/*
 * ov-toasty.js: the page's toast library. A toast is a short notice that
 * slides in at an edge of the page, shows a bar running down its time, and
 * goes by itself (or on a click). The server's toast script uses it so:
 *
 *   var toast = new Toasty({progressBar: true, duration: 2000,
 *                           enableSounds: true, sounds: {success: "files/.../1.mp3"}});
 *   toast.transition("slideLeftRightFade");
 *   toast.success("Saved");        // also info, warning and error
 *
 * The message is shown as text. A transition names where the toasts stack
 * and how they come and go; an unknown one fades at the top right. A sound
 * that cannot be played (missing file, a browser that wants a gesture
 * first) is skipped without a word.
 */
(function () {
  'use strict';

  const TYPES = ['success', 'info', 'warning', 'error'];

  // place: the corner or edge the toasts stack at; from and to: how a toast
  // enters and leaves (a CSS transform, with a fade).
  const TRANSITIONS = {
    fade: { place: 'top-right', from: 'none', to: 'none' },
    slideLeftFade: { place: 'top-right', from: 'translateX(-48px)', to: 'translateX(-48px)' },
    slideLeftRightFade: { place: 'top-right', from: 'translateX(-48px)', to: 'translateX(48px)' },
    slideRightFade: { place: 'top-right', from: 'translateX(48px)', to: 'translateX(48px)' },
    slideRightLeftFade: { place: 'top-right', from: 'translateX(48px)', to: 'translateX(-48px)' },
    slideUpFade: { place: 'top-right', from: 'translateY(-32px)', to: 'translateY(-32px)' },
    slideUpDownFade: { place: 'top-right', from: 'translateY(-32px)', to: 'translateY(32px)' },
    slideDownFade: { place: 'top-right', from: 'translateY(32px)', to: 'translateY(32px)' },
    slideDownUpFade: { place: 'top-right', from: 'translateY(32px)', to: 'translateY(-32px)' },
    pinItUp: { place: 'bottom-center', from: 'translateY(120%)', to: 'translateY(120%)' },
    pinItDown: { place: 'top-center', from: 'translateY(-120%)', to: 'translateY(-120%)' },
  };

  const DEFAULTS = {
    classname: '',
    transition: 'fade',
    insertBefore: true, // the newest toast first
    duration: 4000, // ms; 0 keeps the toast until it is clicked
    enableSounds: false,
    autoClose: true,
    progressBar: false,
    sounds: {},
  };

  // Time for the leave transition before the element goes (ov-toasty.css).
  const LEAVE_MS = 350;

  function container(place) {
    const id = 'ov-toast-container-' + place;
    let box = document.getElementById(id);
    if (!box) {
      box = document.createElement('div');
      box.id = id;
      box.className = 'ov-toast-container ov-toast-' + place;
      document.body.append(box);
    }
    return box;
  }

  function playSound(url) {
    if (!url) return;
    try {
      const audio = new Audio(url);
      const playing = audio.play();
      if (playing && playing.catch) playing.catch(() => {});
    } catch (e) {
      // no audio in this browser
    }
  }

  class Toasty {
    constructor(options) {
      this.options = { ...DEFAULTS, sounds: {} };
      this.configure(options);
    }

    configure(options) {
      if (options && typeof options === 'object') {
        Object.assign(this.options, options);
        this.options.sounds = { ...(options.sounds || this.options.sounds) };
      }
      return this;
    }

    transition(name) {
      this.options.transition = Object.prototype.hasOwnProperty.call(TRANSITIONS, name) ? name : 'fade';
      return this;
    }

    show(type, message) {
      if (!TYPES.includes(type)) type = 'info';
      const o = this.options;
      const t = TRANSITIONS[o.transition] || TRANSITIONS.fade;
      const el = document.createElement('div');
      el.className = 'ov-toast ov-toast-' + type + (o.classname ? ' ' + o.classname : '');
      el.setAttribute('role', type === 'error' || type === 'warning' ? 'alert' : 'status');
      el.style.setProperty('--ov-toast-from', t.from);
      el.style.setProperty('--ov-toast-to', t.to);
      const icon = document.createElement('span');
      icon.className = 'ov-toast-icon';
      icon.setAttribute('aria-hidden', 'true');
      const text = document.createElement('div');
      text.className = 'ov-toast-text';
      text.textContent = message == null ? '' : String(message);
      el.append(icon, text);
      const duration = Math.max(0, Number(o.duration) || 0);
      if (o.progressBar && o.autoClose && duration > 0) {
        const bar = document.createElement('div');
        bar.className = 'ov-toast-progress';
        bar.style.animationDuration = duration + 'ms';
        el.append(bar);
      }
      const box = container(t.place);
      if (o.insertBefore) box.prepend(el);
      else box.append(el);

      let gone = false;
      const close = () => {
        if (gone) return;
        gone = true;
        el.classList.remove('ov-toast-in');
        el.classList.add('ov-toast-out');
        setTimeout(() => el.remove(), LEAVE_MS);
      };
      el.addEventListener('click', close);
      // Entering needs the first style applied, hence the frame in between.
      requestAnimationFrame(() => requestAnimationFrame(() => el.classList.add('ov-toast-in')));
      if (o.autoClose && duration > 0) setTimeout(close, duration);
      if (o.enableSounds) playSound(o.sounds && o.sounds[type]);
      return el;
    }
  }

  for (const type of TYPES) {
    Toasty.prototype[type] = function (message) {
      return this.show(type, message);
    };
  }

  window.Toasty = Toasty;
})();
