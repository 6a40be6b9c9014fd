import { Fragment } from "react";

/** "Step n of total", one dot per step with its label on hover, the current label under them. */
export function WizardProgress({ step, labels }: { step: number; labels: readonly string[] }) {
  return (
    <div className="wizard-progress">
      <p className="wizard-progress__count">{`Step ${step} of ${labels.length}`}</p>
      <div className="wizard-progress__dots">
        {labels.map((label, index) => {
          const number = index + 1;
          const state = number < step ? "done" : number === step ? "current" : "later";
          return (
            <Fragment key={label}>
              {index > 0 && <span className={`wizard-progress__line${number <= step ? " wizard-progress__line--on" : ""}`} />}
              <span className={`wizard-progress__dot wizard-progress__dot--${state}`} title={label} aria-label={label} />
            </Fragment>
          );
        })}
      </div>
      <p className="wizard-progress__label">{labels[step - 1]}</p>
    </div>
  );
}
