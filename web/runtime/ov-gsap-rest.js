/* ScrollTrigger, from the moment it loads, asks for an animation frame on
   every frame whether any trigger exists or not, so an open page never stops
   drawing: about a tenth of a core for each page left open. Pages here make
   a trigger rarely, so ScrollTrigger rests until the first one is made (or
   until a script enables it), and wakes then as it would have started. */
(function () {
  'use strict';
  const trigger = window.ScrollTrigger;
  if (!trigger || typeof trigger.disable !== 'function' || typeof trigger.enable !== 'function') return;
  const init = trigger.prototype.init;
  const enable = trigger.enable;
  function wake() {
    trigger.prototype.init = init;
    trigger.enable = enable;
    enable.call(trigger);
  }
  trigger.disable();
  trigger.prototype.init = function (...args) {
    wake();
    return init.apply(this, args);
  };
  trigger.enable = function () {
    wake();
  };
})();
